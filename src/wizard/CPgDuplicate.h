#pragma once

#include "ui/PropertyPage.h"

class QButtonGroup;
class QLabel;
class QRadioButton;

namespace pld {

class CAssistantApp;
struct WizardState;

// The sixth page: what the distribution does with a definition that a server already has as
// a local one. Opens on the global preference; Next makes the choice the global preference.
class CPgDuplicate : public PropertyPage {
    Q_OBJECT
public:
    CPgDuplicate(CAssistantApp& app, WizardState& state, QWidget* parent = nullptr);

    int OnWizardNext() override;

    // The preference of the radio button checked last; 0 while none is.
    int Choice() const { return m_nChoice; }
    // The button of a preference (1 to 4), or null.
    QRadioButton* Button(int preference) const;
    QLabel* QuestionLabel() const { return m_questionLabel; }
    QLabel* Picture() const { return m_picture; }

protected:
    void OnInitDialog() override;

private:
    CAssistantApp& m_app;
    int m_nChoice = 0;
    QLabel* m_picture;
    QLabel* m_questionLabel;
    QButtonGroup* m_buttons;
};

} // namespace pld
