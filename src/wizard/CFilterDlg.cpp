/*
 * Loads the caller's two name arrays into a view list and a hide list, moves selected names
 * between them, and writes both lists back into the arrays only on OK. Fill loads each list sorted
 * without regard to case, stopping at the first empty name. Move carries the selected items across
 * with InsertSorted, reselects a neighbour in the source list, and refreshes which move buttons
 * are enabled. Cancel leaves the arrays as they were, since only accept writes them.
 */
#include "wizard/CFilterDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/QtText.h"

namespace pld {

namespace {

QListWidget* NewNameList(QWidget* parent)
{
    auto* list = new QListWidget(parent);
    // Extended selection lets several names go across in one move with Shift or Ctrl.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Room for a product name with its file name; longer ones scroll.
    list->setMinimumWidth(list->fontMetrics().averageCharWidth() * 36);
    return list;
}

// Sorted without regard to letter case; an equal name goes after those already there.
void InsertSorted(QListWidget& list, const QString& text)
{
    // Walks back from the end past every entry that compares greater. For example, inserting
    // "beta" into "alpha", "Gamma": "Gamma" is greater, so the row becomes 1; "alpha" is not, so
    // "beta" goes in at row 1.
    int row = list.count();
    while (row > 0 && QString::compare(list.item(row - 1)->text(), text, Qt::CaseInsensitive) > 0)
        --row;
    list.insertItem(row, text);
}

void Fill(QListWidget& list, const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        // An empty name ends the array: later names are never shown, and accept writes the arrays
        // back without them.
        if (name.empty())
            break;
        InsertSorted(list, ToQString(name));
    }
}

std::vector<std::string> NamesOf(const QListWidget& list)
{
    std::vector<std::string> names;
    for (int row = 0; row < list.count(); ++row)
        names.push_back(FromQString(list.item(row)->text()).value_or(std::string()));
    return names;
}

} // namespace

CFilterDlg::CFilterDlg(std::vector<std::string>& view, std::vector<std::string>& hide, QWidget* parent)
    : QDialog(parent), m_astrView(view), m_astrHide(hide)
{
    setWindowTitle(kCaption);
    auto* group = new QGroupBox(tr("Applications"), this);
    auto* viewLabel = new QLabel(tr("Applications to &View"), group);
    m_lstView = NewNameList(group);
    viewLabel->setBuddy(m_lstView);
    m_btnAdd = new QPushButton(tr("&Add ->"), group);
    m_btnRemove = new QPushButton(tr("R&emove"), group);
    auto* hideLabel = new QLabel(tr("Applications to Hi&de"), group);
    m_lstHide = NewNameList(group);
    hideLabel->setBuddy(m_lstHide);
    // Without auto-default, Enter goes to OK rather than to whichever move button has the focus.
    for (QPushButton* button : {m_btnAdd, m_btnRemove})
        button->setAutoDefault(false);

    auto* moves = new QVBoxLayout;
    moves->addStretch(1);
    moves->addWidget(m_btnAdd);
    moves->addWidget(m_btnRemove);
    moves->addStretch(1);
    auto* grid = new QGridLayout(group);
    grid->addWidget(viewLabel, 0, 0);
    grid->addWidget(m_lstView, 1, 0);
    grid->addLayout(moves, 1, 1);
    grid->addWidget(hideLabel, 0, 2);
    grid->addWidget(m_lstHide, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);

    auto* buttons = new QDialogButtonBox(this);
    m_btnOk = buttons->addButton(QDialogButtonBox::Ok);
    buttons->addButton(QDialogButtonBox::Cancel);
    // No help file comes with the program: the button is there, but has nothing to open.
    QPushButton* help = buttons->addButton(tr("&Help"), QDialogButtonBox::HelpRole);
    help->setEnabled(false);
    m_btnOk->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CFilterDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CFilterDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addWidget(buttons);

    connect(m_btnAdd, &QPushButton::clicked, this, &CFilterDlg::OnAdd);
    connect(m_btnRemove, &QPushButton::clicked, this, &CFilterDlg::OnRemove);
    // A double click selects its item first, so the move takes the selection that now includes it.
    connect(m_lstView, &QListWidget::itemDoubleClicked, this, &CFilterDlg::OnAdd);
    connect(m_lstHide, &QListWidget::itemDoubleClicked, this, &CFilterDlg::OnRemove);

    Fill(*m_lstView, m_astrView);
    Fill(*m_lstHide, m_astrHide);
    // This runs after both lists are filled, so the buttons match the loaded counts.
    UpdateButtons();
}

void CFilterDlg::UpdateButtons()
{
    // A button is enabled while its source list has any entry, not only while something is
    // selected; Move does nothing without a selection.
    m_btnAdd->setEnabled(m_lstView->count() > 0);
    m_btnRemove->setEnabled(m_lstHide->count() > 0);
}

void CFilterDlg::Move(QListWidget& from, QListWidget& to)
{
    if (from.count() == 0)
        return;
    int lowest = -1;
    // Going from the last row down keeps the rows not yet visited at their indexes while takeItem
    // removes rows, and leaves lowest at the smallest moved row. Selected items with empty text
    // stay where they are.
    for (int row = from.count() - 1; row >= 0; --row) {
        QListWidgetItem* item = from.item(row);
        if (!item->isSelected() || item->text().isEmpty())
            continue;
        InsertSorted(to, item->text());
        delete from.takeItem(row);
        lowest = row;
    }
    if (lowest >= 0 && from.count() > 0) {
        from.clearSelection();
        // Selects the entry that slid into the first freed row, or the last entry when the tail
        // was emptied. For example, moving rows 3 and 4 of 5 leaves 3 rows, so row min(3, 2) = 2
        // is selected.
        QListWidgetItem* next = from.item(std::min(lowest, from.count() - 1));
        from.setCurrentItem(next);
        next->setSelected(true);
    }
    UpdateButtons();
}

void CFilterDlg::OnAdd()
{
    Move(*m_lstView, *m_lstHide);
}

void CFilterDlg::OnRemove()
{
    Move(*m_lstHide, *m_lstView);
}

void CFilterDlg::accept()
{
    // Each array is replaced by its list in the sorted order shown, before the dialog closes.
    m_astrView = NamesOf(*m_lstView);
    m_astrHide = NamesOf(*m_lstHide);
    QDialog::accept();
}

} // namespace pld
