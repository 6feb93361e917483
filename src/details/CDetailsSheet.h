#pragma once

#include "details/DetailsSheetState.h"
#include "ui/PropertySheet.h"

namespace pld {

class CAdvOptsPage;
class CAppDef;
class CAssistantApp;
class CCriteriaPage;
class COptionsPage;

// The sheet in which the user edits one program definition: the options, criteria and
// advanced pages, in this order. Nothing reaches the record until the sheet ends with OK;
// then the pages that were shown save their values (a page never shown has nothing to save).
class CDetailsSheet : public PropertySheet {
    Q_OBJECT
public:
    // The windows that open the sheet differ in one rule: the configure page stores nothing
    // for definitions read from an existing server, which it shows for viewing only.
    enum class Opener { ConfigurePage, DistributePage };

    CDetailsSheet(CAssistantApp& app, CAppDef& record, QWidget* parent = nullptr);

    // Runs the sheet modally and, after OK, stores what the opener's rule lets through.
    // True when the sheet ended with OK.
    bool Edit(Opener opener);
    // The stores after OK, for a sheet that has ended with it.
    void Store(Opener opener);

    COptionsPage& OptionsPage() const { return *m_pOptions; }
    CCriteriaPage& CriteriaPage() const { return *m_pCriteria; }
    CAdvOptsPage& AdvancedPage() const { return *m_pAdvanced; }
    const DetailsSheetState& State() const { return m_state; }

private:
    CAssistantApp& m_app;
    CAppDef& m_record;
    DetailsSheetState m_state;
    COptionsPage* m_pOptions;
    CCriteriaPage* m_pCriteria;
    CAdvOptsPage* m_pAdvanced;
};

} // namespace pld
