#pragma once

#include "ui/PropertySheet.h"
#include "wizard/WizardState.h"

namespace pld {

class CAssistantApp;

// The wizard: its pages in order (welcome, source, server group, choose, configure,
// duplicate, distribute), created afresh for each run. The buttons follow the page on show:
// Next alone on the first, Back and Finish on the last, Back and Next between. Cancel after a
// group was changed asks whether to save the groups first.
class CWizSheet : public PropertySheet {
    Q_OBJECT
public:
    CWizSheet(CAssistantApp& app, QWidget* parent = nullptr);

    WizardState& State() { return m_state; }

public slots:
    void reject() override;

protected:
    void OnPageActivated(int index) override;

private:
    CAssistantApp& m_app;
    WizardState m_state;
};

} // namespace pld
