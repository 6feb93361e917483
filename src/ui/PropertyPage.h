#pragma once

#include <QString>
#include <QWidget>

namespace pld {

class DataExchange;
class PropertySheet;
class Prompts;

// One page of a PropertySheet, with the life of a dialog page of the platform the program
// comes from:
// - OnInitDialog runs once, when the page is first shown (not when it is added), so a page
//   that is never shown was never initialised and has nothing to save;
// - OnSetActive runs on every visit; OnKillActive when the page is left, and can refuse it;
// - in a wizard, OnWizardBack/OnWizardNext return 0 to move on, -1 to stay, or the index + 1
//   of the page to go to; OnWizardFinish returns false to stay.
// DoDataExchange lists the page's fields once for both directions.
class PropertyPage : public QWidget {
    Q_OBJECT
public:
    PropertyPage(Prompts& prompts, QString title, QWidget* parent = nullptr);

    const QString& Title() const { return m_title; }
    bool IsInitialised() const { return m_initialised; }
    PropertySheet* Sheet() const { return m_sheet; }

    // Runs DoDataExchange in one direction; false when a field refused its text.
    bool UpdateData(bool save = true);

    // Called by the sheet.
    void InitialiseOnce();
    void Attach(PropertySheet* sheet) { m_sheet = sheet; }

    virtual bool OnSetActive();
    virtual bool OnKillActive();
    virtual int OnWizardBack() { return 0; }
    virtual int OnWizardNext() { return 0; }
    virtual bool OnWizardFinish() { return true; }

protected:
    // Loads the controls from the members; pages fill their lists after calling it.
    virtual void OnInitDialog();
    virtual void DoDataExchange(DataExchange& exchange);
    // The decimal separator that the page's money fields use.
    virtual char DecimalSeparator() const { return '.'; }

    Prompts& GetPrompts() const { return m_prompts; }

private:
    Prompts& m_prompts;
    QString m_title;
    PropertySheet* m_sheet = nullptr;
    bool m_initialised = false;
    bool m_firstActivation = true;
};

} // namespace pld
