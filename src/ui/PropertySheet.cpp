/*
 * Builds either a tab bar with OK and Cancel or the wizard's Back, Next, Finish and Cancel, around
 * one stacked widget that holds the pages. Page changes go through MoveTo, which asks the active
 * page to let go, and Activate, which initialises the target, asks its OnSetActive and walks on in
 * the direction of travel when it declines. m_active is the one index that the tab bar and the
 * stack follow; ShowTabOf moves the tab bar with its signals blocked so that this does not start
 * another page change.
 */
#include "ui/PropertySheet.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "ui/PropertyPage.h"

namespace pld {

PropertySheet::PropertySheet(Mode mode, const QString& caption, QWidget* parent)
    : QDialog(parent), m_mode(mode), m_caption(caption), m_stack(new QStackedWidget(this))
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    if (mode == Mode::Tabs) {
        m_tabs = new QTabBar(this);
        m_tabs->setDrawBase(true);
        layout->addWidget(m_tabs);
        connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
            // The tab bar has already moved when this runs, so a refused or failed move puts it
            // back on the active page.
            if (index != m_active && !MoveTo(index, true))
                ShowTabOf(m_active);
        });
        const auto step = [this](int by) {
            // Adding PageCount before the modulo keeps the index nonnegative going back: with 3
            // pages, on page 0, step(-1) gives (0 - 1 + 3) % 3 = 2.
            if (PageCount() > 0)
                SetActivePage((m_active + by + PageCount()) % PageCount());
        };
        for (const QKeySequence key : {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)})
            connect(new QShortcut(key, this), &QShortcut::activated, this, [step] { step(1); });
        for (const QKeySequence key :
             {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageUp)})
            connect(new QShortcut(key, this), &QShortcut::activated, this, [step] { step(-1); });
        m_ok = new QPushButton(tr("OK"), this);
        m_cancel = new QPushButton(tr("Cancel"), this);
        // Enter presses OK.
        m_ok->setDefault(true);
        connect(m_ok, &QPushButton::clicked, this, &PropertySheet::accept);
        buttons->addWidget(m_ok);
        buttons->addWidget(m_cancel);
    } else {
        m_back = new QPushButton(tr("< &Back"), this);
        m_next = new QPushButton(tr("&Next >"), this);
        m_finish = new QPushButton(tr("Finish"), this);
        m_cancel = new QPushButton(tr("Cancel"), this);
        // Finish stays hidden until SetWizardButtons asks for it in place of Next.
        m_finish->hide();
        connect(m_back, &QPushButton::clicked, this, &PropertySheet::Back);
        connect(m_next, &QPushButton::clicked, this, &PropertySheet::Next);
        connect(m_finish, &QPushButton::clicked, this, &PropertySheet::Finish);
        for (QPushButton* button : {m_back, m_next, m_finish})
            buttons->addWidget(button);
        buttons->addSpacing(8);
        buttons->addWidget(m_cancel);
    }
    connect(m_cancel, &QPushButton::clicked, this, &PropertySheet::reject);
    layout->addWidget(m_stack, 1);
    layout->addLayout(buttons);
}

void PropertySheet::AddPage(PropertyPage* page)
{
    page->Attach(this);
    m_pages.push_back(page);
    m_stack->addWidget(page);
    if (m_tabs) {
        // Blocked so that the first tab, which becomes current as it is added, does not trigger a
        // page change before the sheet is shown.
        const QSignalBlocker quiet(m_tabs);
        m_tabs->addTab(page->Title());
    }
}

void PropertySheet::showEvent(QShowEvent* event)
{
    // Only the first show picks a page; step 1 tries the later pages when page 0 declines.
    if (m_active < 0 && !m_pages.empty())
        Activate(0, 1);
    QDialog::showEvent(event);
}

bool PropertySheet::SetActivePage(int index)
{
    if (index < 0 || index >= PageCount())
        return false;
    if (index == m_active)
        return true;
    const bool moved = MoveTo(index, true);
    // Runs whether or not the move succeeded, so the tab always matches whichever page is active.
    ShowTabOf(m_active);
    return moved;
}

void PropertySheet::SetWizardButtons(int buttons)
{
    if (m_mode != Mode::Wizard)
        return;
    m_back->setEnabled(buttons & kBack);
    // Either finish flag puts Finish in place of Next; kBack | kDisabledFinish gives Back enabled
    // and Finish shown but greyed.
    const bool finish = buttons & (kFinish | kDisabledFinish);
    m_next->setVisible(!finish);
    m_next->setEnabled(buttons & kNext);
    m_finish->setVisible(finish);
    m_finish->setEnabled(buttons & kFinish);
    QPushButton* byDefault = finish ? m_finish : m_next;
    // The default goes with the visible button, so Enter presses Next or Finish, whichever is
    // shown.
    byDefault->setDefault(true);
    (finish ? m_next : m_finish)->setDefault(false);
}

void PropertySheet::accept()
{
    // OK closes only when the page on show accepts what it holds.
    if (PropertyPage* page = ActivePage(); page && !page->OnKillActive())
        return;
    QDialog::accept();
}

void PropertySheet::Back()
{
    PropertyPage* page = ActivePage();
    if (!page || !page->OnKillActive())
        return;
    const int target = page->OnWizardBack();
    if (target == -1)
        return;
    // The page has already passed OnKillActive, so MoveTo does not ask again. A positive target is
    // the index + 1: returning 3 moves to index 2, while 0 goes back one page. Out-of-range
    // indexes leave the page as it is, so Back on page 0 does nothing.
    MoveTo(target > 0 ? target - 1 : m_active - 1, false);
}

void PropertySheet::Next()
{
    PropertyPage* page = ActivePage();
    if (!page || !page->OnKillActive())
        return;
    const int target = page->OnWizardNext();
    if (target == -1)
        return;
    MoveTo(target > 0 ? target - 1 : m_active + 1, false);
}

void PropertySheet::Finish()
{
    PropertyPage* page = ActivePage();
    // With no active page, Finish closes straight away.
    if (page && (!page->OnKillActive() || !page->OnWizardFinish()))
        return;
    QDialog::accept();
}

bool PropertySheet::MoveTo(int index, bool askActivePage)
{
    if (index < 0 || index >= PageCount())
        return false;
    if (askActivePage && ActivePage() && !ActivePage()->OnKillActive())
        return false;
    // Moving forward, or to the same index, passes over declining pages towards the end; moving
    // back, towards the start.
    return Activate(index, index >= m_active ? 1 : -1);
}

bool PropertySheet::Activate(int index, int step)
{
    for (; index >= 0 && index < PageCount(); index += step) {
        PropertyPage* page = Page(index);
        const int previous = m_active;
        // Set before OnSetActive so that, during it, ActiveIndex and ActivePage report the
        // candidate.
        m_active = index;
        m_stack->setCurrentWidget(page);
        page->InitialiseOnce();
        if (page->OnSetActive()) {
            ShowTabOf(index);
            // A caption given to the constructor wins over page titles.
            if (m_mode == Mode::Wizard && m_caption.isEmpty())
                setWindowTitle(page->Title());
            OnPageActivated(index);
            return true;
        }
        // A declining page hands m_active back before the next candidate is tried.
        m_active = previous;
    }
    // When every candidate declines, the stack shows again the page that stays active.
    if (m_active >= 0)
        m_stack->setCurrentWidget(ActivePage());
    return false;
}

void PropertySheet::ShowTabOf(int index)
{
    if (!m_tabs || index < 0)
        return;
    const QSignalBlocker quiet(m_tabs);
    m_tabs->setCurrentIndex(index);
}

} // namespace pld
