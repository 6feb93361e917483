/*
 * Assembles the seven wizard pages on a sheet in the order they are shown and runs the sheet as a
 * modal dialog over the given parent, reporting whether it ended accepted.
 */
#include "wizard/RunWizard.h"

#include "wizard/CPgChooseApps.h"
#include "wizard/CPgConfigure.h"
#include "wizard/CPgDistribute.h"
#include "wizard/CPgDuplicate.h"
#include "wizard/CPgSelectServer.h"
#include "wizard/CPgSelectSource.h"
#include "wizard/CPgWelcome.h"
#include "wizard/CWizSheet.h"

namespace pld {

void AddWizardPages(CWizSheet& sheet, CAssistantApp& app)
{
    // Every page gets this same state from the sheet, so a flag one page sets, such as the reload
    // request, is read by the pages shown later.
    WizardState& state = sheet.State();
    sheet.AddPage(new CPgWelcome(app, state));
    sheet.AddPage(new CPgSelectSource(app, state));
    sheet.AddPage(new CPgSelectServer(app, state));
    sheet.AddPage(new CPgChooseApps(app, state));
    sheet.AddPage(new CPgConfigure(app, state));
    sheet.AddPage(new CPgDuplicate(app, state));
    sheet.AddPage(new CPgDistribute(app, state));
}

bool RunWizard(CAssistantApp& app, QWidget* parent)
{
    CWizSheet sheet(app, parent);
    AddWizardPages(sheet, app);
    return sheet.exec() == QDialog::Accepted;
}

} // namespace pld
