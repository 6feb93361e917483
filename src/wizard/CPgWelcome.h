#pragma once

#include "ui/PropertyPage.h"

class QLabel;

namespace pld {

class CAssistantApp;
struct WizardState;

// The first page: what the assistant does and what it will ask for.
class CPgWelcome : public PropertyPage {
    Q_OBJECT
public:
    CPgWelcome(CAssistantApp& app, WizardState& state);

    QLabel* TitleLabel() const { return m_title; }

protected:
    void OnInitDialog() override;

private:
    QLabel* m_title;
    QLabel* m_intro;
    QLabel* m_asked;
    QLabel* m_items[3];
};

} // namespace pld
