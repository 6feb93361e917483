// pldadd: the desktop program. Start-up as the application object does it, then the main
// window, modally; the program ends when it closes.
#include <QApplication>

#include "app/CAssistantApp.h"
#include "app/ProcessContext.h"
#include "model/CAppDefList.h"
#include "platform/HostPlatform.h"
#include "ui/QtPrompts.h"
#include "wizard/Artwork.h"
#include "wizard/CMainDlg.h"

int main(int argc, char** argv)
{
    // The command line as given, before Qt takes its own options out of it.
    const pld::ProcessContext context = pld::ProcessContext::FromHost(argc, argv);
    QApplication application(argc, argv);
    QApplication::setWindowIcon(pld::ProgramIcon());

    pld::QtPrompts prompts;
    pld::HostPlatform host(prompts);
    pld::CAssistantApp app(host.Get());
    // The user has been told why when the administration library cannot be bound.
    if (!app.Startup(context))
        return 1;
    {
        pld::CMainDlg window(app);
        window.exec();
    }
    // The definitions go after the window; their auto-discovery cache is written then.
    app.m_pAppDefs.reset();
    return 0;
}
