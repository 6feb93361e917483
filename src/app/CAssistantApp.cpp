/*
 * Runs the application's start-up. It reads launch switches and regional settings from the process
 * context, then finds the home installation through an environment variable and a configuration
 * file. Next it reads the global duplicate preference from that installation's SYSTEM\PLD.INI, and
 * last it loads the administration library, whose failure makes Startup return false.
 * FindHomeDirectory must run before the preference is read or written, because both depend on the
 * m_strConfigPath it sets or clears.
 */
#include "app/CAssistantApp.h"

#include "StringTable.h"
#include "app/AdministrationLibrary.h"
#include "model/CAppDefList.h"
#include "platform/PathResolver.h"
#include "platform/Profile.h"
#include "platform/ServerFiles.h"
#include "platform/Text.h"

namespace pld {

namespace {

constexpr const char* kPellucidorSection = "Pellucidor";
constexpr const char* kGlobalPreferenceKey = "AppDefDuplicateGlobal";

} // namespace

CAssistantApp::CAssistantApp(Platform& platform) : m_ServerGroups(platform), m_platform(platform) {}

CAssistantApp::~CAssistantApp() = default;

bool CAssistantApp::Startup(const ProcessContext& context)
{
    m_strCommandLine = context.commandLine;
    if (!m_strCommandLine.empty()) {
        // The switches are matched case-sensitively anywhere in the command line, so both can be
        // set at once.
        m_bSetupLaunch = m_strCommandLine.find("/L:Setup") != std::string::npos;
        m_bManagerLaunch = m_strCommandLine.find("/L:MGR") != std::string::npos;
    }

    m_DateFormat.Init(context.regional);
    m_strTimeSeparator = context.regional.timeSeparator;
    m_strCurrencySymbol = context.regional.currencySymbol;
    // An empty separator keeps the "." default.
    if (!context.regional.decimalSeparator.empty())
        m_strDecimalSeparator = context.regional.decimalSeparator;
    m_nOSMajorVersion = context.osMajorVersion;

    FindHomeDirectory(context);
    m_strCurrentServer = m_strHomeDirectory;
    // There are no short names here: the path itself stands in, so that the source
    // server is still recognised by the distribution.
    m_strShortCurrentServer = ShortPathName(m_strHomeDirectory);
    if (m_strShortCurrentServer.empty() && !m_strHomeDirectory.empty())
        m_strShortCurrentServer = m_strHomeDirectory;

    ReadGlobalDuplicatePreference();

    m_pAdminLibrary = AdministrationLibrary::LoadForRun(m_platform.prompts);
    return m_pAdminLibrary != nullptr;
}

void CAssistantApp::FindHomeDirectory(const ProcessContext& context)
{
    m_strHomeDirectory.clear();
    m_strConfigPath.clear();

    // When the variable is unset or empty, "c:\\" is used. A path such as "D:\\PLD" gets a
    // trailing backslash before the file name is appended, while "D:" or "D:\\" is left as it is.
    std::string configFile = "c:\\";
    if (context.environment) {
        if (auto home = context.environment(LoadString(ids::kHomePathVariable)); home && !home->empty()) {
            configFile = *home;
            if (configFile.back() != ':' && configFile.back() != '\\')
                configFile += '\\';
        }
    }
    configFile += LoadString(ids::kConfigFileName);

    const std::string directory = m_platform.profile.GetString(configFile, kPellucidorSection, "Directory");
    // Both members were cleared above, so either early return leaves the program with no home
    // installation.
    if (directory.empty())
        return;
    // The uppercased path also becomes m_strCurrentServer in Startup.
    const std::string home = ToUpperAscii(directory);
    const std::string configPath = JoinPath(home, "SYSTEM\\PLD.INI");
    if (!m_platform.serverFiles.Exists(configPath))
        return;
    m_strHomeDirectory = home;
    m_strConfigPath = configPath;
}

void CAssistantApp::ReadGlobalDuplicatePreference()
{
    const std::string value =
        m_strConfigPath.empty() ? std::string() : m_platform.profile.GetString(m_strConfigPath, kPellucidorSection, kGlobalPreferenceKey);
    // An empty value, whether the key is missing or there is no home installation, selects
    // backup-and-overwrite. A value that does not parse keeps whatever the member already holds.
    if (value.empty()) {
        m_nGlobalDuplicatePreference = kDuplicateBackupOverwrite;
        return;
    }
    if (const int preference = ParseDuplicatePreference(value); preference != kDuplicateNone)
        m_nGlobalDuplicatePreference = preference;
}

void CAssistantApp::WriteGlobalDuplicatePreference()
{
    // Without a home installation there is no file to keep the preference in.
    if (m_strConfigPath.empty())
        return;
    m_platform.profile.WriteString(m_strConfigPath, kPellucidorSection, kGlobalPreferenceKey,
                                   DuplicatePreferenceWord(m_nGlobalDuplicatePreference));
}

bool CAssistantApp::WantsDebugWindow() const
{
    // The switch is looked for in both cases, anywhere in the command line.
    return m_strCommandLine.find("/D") != std::string::npos || m_strCommandLine.find("/d") != std::string::npos;
}

} // namespace pld
