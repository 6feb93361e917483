/*
 * Shows one program record's details as a tabbed dialog of three pages and writes them back only
 * after OK. The options and criteria pages share the sheet's DetailsSheetState; Store saves pages
 * in a fixed order.
 */
#include "details/CDetailsSheet.h"

#include "StringTable.h"
#include "app/CAssistantApp.h"
#include "details/CAdvOptsPage.h"
#include "details/CCriteriaPage.h"
#include "details/COptionsPage.h"
#include "model/CAppDef.h"
#include "model/CAppDefList.h"
#include "platform/Text.h"
#include "ui/QtText.h"

namespace pld {

// The title puts the record's name into the string-table caption.
CDetailsSheet::CDetailsSheet(CAssistantApp& app, CAppDef& record, QWidget* parent)
    : PropertySheet(Mode::Tabs, ToQString(Format(LoadString(ids::kApplicationDetailsTitle), record.m_strName)),
                    parent),
      m_app(app), m_record(record),
      m_pOptions(new COptionsPage(app, m_state, &record)),
      m_pCriteria(new CCriteriaPage(app, m_state, &record)),
      m_pAdvanced(new CAdvOptsPage(app, &record, app.m_strTimeSeparator))
{
    // The system's version, as start-up read it, chooses the criteria page's directory picker.
    m_state.osMajorVersion = app.m_nOSMajorVersion;
    AddPage(m_pOptions);
    AddPage(m_pCriteria);
    AddPage(m_pAdvanced);
}

bool CDetailsSheet::Edit(Opener opener)
{
    // A cancelled sheet leaves the record unchanged.
    if (exec() != QDialog::Accepted)
        return false;
    Store(opener);
    return true;
}

void CDetailsSheet::Store(Opener opener)
{
    // Opened from the configure page for an existing server, OK writes nothing.
    if (opener == Opener::ConfigurePage && m_app.m_nSourceMethod == CAppDefList::kExistingServer)
        return;
    m_pOptions->SaveTo(m_record);
    // A page never initialised leaves the record's own values untouched.
    if (m_pAdvanced->IsInitialised())
        m_pAdvanced->SaveTo(m_record);
    if (m_pCriteria->IsInitialised())
        m_pCriteria->SaveTo(m_record);
}

} // namespace pld
