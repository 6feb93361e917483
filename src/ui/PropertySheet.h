#pragma once

#include <QDialog>
#include <QString>

#include <vector>

class QDialogButtonBox;
class QPushButton;
class QStackedWidget;
class QTabBar;

namespace pld {

class PropertyPage;

// A dialog of pages, as a tabbed sheet or as a wizard.
//
// Tabs: leaving a tab runs its page's OnKillActive, which can refuse the switch; OK runs the
// active page's OnKillActive first and closes the sheet only when it passes. Ctrl+Tab,
// Ctrl+Shift+Tab, Ctrl+PgDown and Ctrl+PgUp change tabs.
// Wizard: Back, Next (or Finish) and Cancel. Back and Next run the page's OnKillActive and
// then its OnWizardBack or OnWizardNext; Finish its OnKillActive and OnWizardFinish. A page
// whose OnSetActive returns false is passed over in the direction of travel. Pages set the
// buttons with SetWizardButtons. A wizard without a caption of its own shows the title of the
// page on display in its title bar.
class PropertySheet : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Tabs, Wizard };
    enum WizardButton { kBack = 1, kNext = 2, kFinish = 4, kDisabledFinish = 8 };

    PropertySheet(Mode mode, const QString& caption, QWidget* parent = nullptr);

    // The sheet takes the page over; pages keep the order they are added in.
    void AddPage(PropertyPage* page);
    int PageCount() const { return static_cast<int>(m_pages.size()); }
    PropertyPage* Page(int index) const { return m_pages.at(static_cast<size_t>(index)); }
    int ActiveIndex() const { return m_active; }
    PropertyPage* ActivePage() const { return m_active < 0 ? nullptr : Page(m_active); }
    // Moves to a page as a click on its tab would: the active page may refuse.
    bool SetActivePage(int index);

    void SetWizardButtons(int buttons);
    QPushButton* BackButton() const { return m_back; }
    QPushButton* NextButton() const { return m_next; }
    QPushButton* FinishButton() const { return m_finish; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

    // Shows the first page (initialising it) before the dialog opens.
    void showEvent(QShowEvent* event) override;

protected:
    // A page has become the active one (a wizard sets its buttons here).
    virtual void OnPageActivated(int /*index*/) {}

public slots:
    void accept() override;

private:
    void Back();
    void Next();
    void Finish();
    // Leaves the active page (which may refuse) and activates the page at `index`.
    bool MoveTo(int index, bool askActivePage);
    // Activates the page at index, or the next one in `step`'s direction that accepts.
    bool Activate(int index, int step);
    void ShowTabOf(int index);

    Mode m_mode;
    QString m_caption;
    std::vector<PropertyPage*> m_pages;
    int m_active = -1;
    QTabBar* m_tabs = nullptr;
    QStackedWidget* m_stack = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_finish = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace pld
