#include "wizard/RunWizard.h"

#include "wizard/CWizSheet.h"

// The pages are added to this branch one by one; each is used as soon as its class exists.
#if __has_include("wizard/CPgWelcome.h")
#include "wizard/CPgWelcome.h"
#define PLD_HAVE_PG_WELCOME 1
#endif
#if __has_include("wizard/CPgSelectSource.h")
#include "wizard/CPgSelectSource.h"
#define PLD_HAVE_PG_SELECT_SOURCE 1
#endif
#if __has_include("wizard/CPgSelectServer.h")
#include "wizard/CPgSelectServer.h"
#define PLD_HAVE_PG_SELECT_SERVER 1
#endif
#if __has_include("wizard/CPgChooseApps.h")
#include "wizard/CPgChooseApps.h"
#define PLD_HAVE_PG_CHOOSE_APPS 1
#endif
#if __has_include("wizard/CPgConfigure.h")
#include "wizard/CPgConfigure.h"
#define PLD_HAVE_PG_CONFIGURE 1
#endif
#if __has_include("wizard/CPgDuplicate.h")
#include "wizard/CPgDuplicate.h"
#define PLD_HAVE_PG_DUPLICATE 1
#endif
#if __has_include("wizard/CPgDistribute.h")
#include "wizard/CPgDistribute.h"
#define PLD_HAVE_PG_DISTRIBUTE 1
#endif

namespace pld {

bool RunWizard(CAssistantApp& app, QWidget* parent)
{
    CWizSheet sheet(app, parent);
    [[maybe_unused]] WizardState& state = sheet.State();
#ifdef PLD_HAVE_PG_WELCOME
    sheet.AddPage(new CPgWelcome(app, state));
#endif
#ifdef PLD_HAVE_PG_SELECT_SOURCE
    sheet.AddPage(new CPgSelectSource(app, state));
#endif
#ifdef PLD_HAVE_PG_SELECT_SERVER
    sheet.AddPage(new CPgSelectServer(app, state));
#endif
#ifdef PLD_HAVE_PG_CHOOSE_APPS
    sheet.AddPage(new CPgChooseApps(app, state));
#endif
#ifdef PLD_HAVE_PG_CONFIGURE
    sheet.AddPage(new CPgConfigure(app, state));
#endif
#ifdef PLD_HAVE_PG_DUPLICATE
    sheet.AddPage(new CPgDuplicate(app, state));
#endif
#ifdef PLD_HAVE_PG_DISTRIBUTE
    sheet.AddPage(new CPgDistribute(app, state));
#endif
    if (sheet.PageCount() == 0)
        return false;
    return sheet.exec() == QDialog::Accepted;
}

} // namespace pld
