#pragma once

#include <memory>
#include <string>

#include "app/CServerGroupList.h"
#include "app/DuplicatePreference.h"
#include "app/ProcessContext.h"
#include "model/CDateFormat.h"
#include "platform/Platform.h"

namespace pld {

class AdministrationLibrary;
class CAppDefList;

// The application object: start-up, the user's settings and the state that the wizard
// pages and the batch front end share for the whole run. The values that were
// process-wide (the home configuration path, the global duplicate preference) are members
// here, and both front ends reach them through this object.
class CAssistantApp {
public:
    explicit CAssistantApp(Platform& platform);
    ~CAssistantApp();

    // Everything before the main window opens. False when the program must end, the
    // user having been told why.
    bool Startup(const ProcessContext& context);

    // Finds the local installation through PLDHPATH and pldcfg.ini.
    void FindHomeDirectory(const ProcessContext& context);
    void ReadGlobalDuplicatePreference();
    void WriteGlobalDuplicatePreference();

    // Whether the debug window is asked for on the command line.
    bool WantsDebugWindow() const;

    Platform& GetPlatform() { return m_platform; }
    AdministrationLibrary* GetAdministrationLibrary() { return m_pAdminLibrary.get(); }

    std::string m_strCurrencySymbol;
    int m_bSourceServerInGroup = 0;
    int m_bSetupLaunch = 0;
    int m_bManagerLaunch = 0;
    std::string m_strTimeSeparator;
    // The user's decimal separator for money ("." when the system gives none).
    std::string m_strDecimalSeparator = ".";
    CDateFormat m_DateFormat;
    int m_nSourceMethod = 0;
    std::string m_strCurrentServer;
    std::string m_strShortCurrentServer;
    int m_nOSMajorVersion = 0;
    std::string m_strLastSelectedGroup;
    std::string m_strHomeDirectory;
    CServerGroupList m_ServerGroups;
    // The definitions the wizard loaded, kept for the whole run of the program (the
    // distribution works on them after the wizard closes); null until the first load.
    std::unique_ptr<CAppDefList> m_pAppDefs;

    // The home installation's SYSTEM\PLD.INI, or "" when there is none.
    std::string m_strConfigPath;
    int m_nGlobalDuplicatePreference = kDuplicateNone;

private:
    Platform& m_platform;
    std::string m_strCommandLine;
    std::unique_ptr<AdministrationLibrary> m_pAdminLibrary;
};

} // namespace pld
