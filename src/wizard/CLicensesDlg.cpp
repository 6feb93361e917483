/*
 * Shows, for the application chosen in the combo box, one row per location with its license count
 * and server path, and lets the user edit a count in place. The constructor builds one license set
 * per definition from the app's definition list and picks the set named by the given record.
 * FillRows then turns that set into rows. Switching the combo keeps those rows and only reloads
 * their counts. A finished count edit goes through the delegate to EndCountEdit, which checks the
 * text, updates the set, and refreshes the row and the total.
 */
#include "wizard/CLicensesDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "app/CAssistantApp.h"
#include "model/CAppDef.h"
#include "model/CAppDefList.h"
#include "platform/Text.h"
#include "ui/QtText.h"

namespace pld {


// Hands the end of an in-place edit of a count to the dialog, which accepts or refuses it.
class CLicensesDlg::CountDelegate : public QStyledItemDelegate {
public:
    // The dialog is held by pointer so that Detach can clear it.
    CountDelegate(CLicensesDlg& dialog, QObject* parent) : QStyledItemDelegate(parent), m_pDialog(&dialog) {}

    // An edit still open when the dialog goes ends without it.
    void Detach() { m_pDialog = nullptr; }

    // The model is ignored: the cell's text changes only when EndCountEdit accepts the count, so a
    // refused edit leaves the old number shown.
    void setModelData(QWidget* editor, QAbstractItemModel* /*model*/, const QModelIndex& index) const override
    {
        // A refusal's message takes the focus from the editor, which would end the edit again.
        if (m_ending || m_pDialog == nullptr)
            return;
        auto* edit = qobject_cast<QLineEdit*>(editor);
        if (edit == nullptr)
            return;
        m_ending = true;
        m_pDialog->EndCountEdit(index.row(), edit->text());
        m_ending = false;
    }

private:
    CLicensesDlg* m_pDialog;
    mutable bool m_ending = false;
};

CLicensesDlg::CLicensesDlg(QWidget* parent, CAssistantApp& app, std::string_view caption, CAppDef* record)
    : QDialog(parent),
      m_app(app),
      m_applicationBox(new QGroupBox("&Applications", this)),
      m_applicationCombo(new QComboBox(m_applicationBox)),
      m_licenseList(new QTreeWidget(this)),
      m_totalLabel(new QLabel(this)),
      m_editButton(new QPushButton("&Edit", this))
{
    setWindowTitle(ToQString(caption));

    auto* boxLayout = new QVBoxLayout(m_applicationBox);
    boxLayout->addWidget(m_applicationCombo);

    m_licenseList->setColumnCount(3);
    m_licenseList->setHeaderLabels({"Licenses", "Location", "Server Path"});
    m_licenseList->setRootIsDecorated(false);
    m_licenseList->setUniformRowHeights(true);
    m_licenseList->setSelectionMode(QAbstractItemView::SingleSelection);
    // No trigger opens an editor by itself. Editing starts only through EditSelectedCount, and
    // only in the count column, the one that has the delegate.
    m_licenseList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_licenseList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_licenseList->header()->setStretchLastSection(false);
    m_licenseList->header()->setSectionsMovable(false);
    // Parented to the list, so the list deletes it.
    m_pCountDelegate = new CountDelegate(*this, m_licenseList);
    m_licenseList->setItemDelegateForColumn(kCountColumn, m_pCountDelegate);
    // The filter on the list itself serves the focus-in case in eventFilter.
    m_licenseList->installEventFilter(this);
    // The columns share the viewport's width, which is known only once it has been laid out.
    m_licenseList->viewport()->installEventFilter(this);
    const int charWidth = fontMetrics().averageCharWidth();
    m_licenseList->setMinimumSize(charWidth * 70, fontMetrics().height() * 10);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_okButton = buttons->button(QDialogButtonBox::Ok);
    m_cancelButton = buttons->button(QDialogButtonBox::Cancel);
    m_okButton->setDefault(true);
    m_editButton->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &CLicensesDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CLicensesDlg::reject);
    connect(m_editButton, &QPushButton::clicked, this, &CLicensesDlg::EditSelectedCount);
    connect(m_licenseList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        m_licenseList->setCurrentItem(item);
        EditSelectedCount();
    });

    m_totalLabel->setWordWrap(true);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_totalLabel, 1);
    bottom->addWidget(m_editButton, 0, Qt::AlignTop);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_applicationBox);
    layout->addWidget(m_licenseList, 1);
    layout->addLayout(bottom);
    // An extra gap of one spacing sets the total row apart from OK and Cancel.
    layout->addSpacing(layout->spacing());
    layout->addWidget(buttons);

    setTabOrder(m_applicationCombo, m_licenseList);
    setTabOrder(m_licenseList, m_editButton);
    setTabOrder(m_editButton, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);

    // One set per selected definition; the given one is shown first.
    if (m_app.m_pAppDefs != nullptr)
        m_aSets = MakeLicenseSets(*m_app.m_pAppDefs);
    int selected = -1;
    for (const CLicenseSet& set : m_aSets) {
        m_applicationCombo->addItem(ToQString(set.m_strName));
        // The selected < 0 test makes the first set with the record's name win; if none matches,
        // index -1 leaves the combo blank.
        if (record != nullptr && selected < 0 && set.m_strName == record->m_strName)
            selected = m_applicationCombo->count() - 1;
    }
    // CurrentSet looks up this name, not the combo index, so it is set before FillRows.
    if (record != nullptr)
        m_strCurrentName = record->m_strName;
    m_applicationCombo->setCurrentIndex(selected);
    FillRows();
    // The signal is connected only after the initial index is set, so that setting it does not run
    // OnApplicationChanged.
    connect(m_applicationCombo, &QComboBox::currentIndexChanged, this, &CLicensesDlg::OnApplicationChanged);
}

CLicensesDlg::~CLicensesDlg()
{
    m_pCountDelegate->Detach();
}

CLicenseSet* CLicensesDlg::CurrentSet()
{
    return FindLicenseSet(m_aSets, m_strCurrentName);
}

void CLicensesDlg::FillRows()
{
    m_licenseList->clear();
    m_aRows.clear();
    if (const CLicenseSet* set = CurrentSet())
        m_aRows = MakeLicenseRows(m_app.GetPlatform().profile, *set, m_app.m_bSourceServerInGroup != 0,
                                  m_app.m_strShortCurrentServer);
    for (const LicenseRow& row : m_aRows) {
        auto* item = new QTreeWidgetItem(m_licenseList, {QString::number(row.count), ToQString(row.location),
                                                         ToQString(row.server)});
        // Without the editable flag, editItem would not open an editor.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    // Making the first row current gives the Edit button a target at once.
    if (m_licenseList->topLevelItemCount() > 0)
        m_licenseList->setCurrentItem(m_licenseList->topLevelItem(0));
    SizeColumns();
    ShowTotal();
}

void CLicensesDlg::ShowTotal()
{
    const CLicenseSet* set = CurrentSet();
    m_totalLabel->setText(ToQString(TotalLicensesText(set != nullptr ? *set : CLicenseSet{})));
}

void CLicensesDlg::SizeColumns()
{
    const int width = m_licenseList->viewport()->width();
    QHeaderView* header = m_licenseList->header();
    const QFontMetrics metrics(m_licenseList->font());
    // The count column takes 20% and location 40%, and server gets the rest. With a 500-pixel
    // viewport that gives 100, 200 and 200. A 300-pixel location text widens its column to 330.
    int location = width * 40 / 100;
    int server = width - width * 20 / 100 - location;
    // A text wider than its column widens the column to 1.1 times the text.
    for (const LicenseRow& row : m_aRows) {
        location = std::max(location, metrics.horizontalAdvance(ToQString(row.location)) * 11 / 10);
        server = std::max(server, metrics.horizontalAdvance(ToQString(row.server)) * 11 / 10);
    }
    // The count column keeps room for its heading.
    const int heading = header->fontMetrics().horizontalAdvance(m_licenseList->headerItem()->text(kCountColumn)) +
                        header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) * 4;
    header->resizeSection(kCountColumn, std::max(width * 20 / 100, heading));
    header->resizeSection(kLocationColumn, location);
    header->resizeSection(kServerColumn, server);
}

bool CLicensesDlg::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport's resize is the first point at which its final width is known.
    if (watched == m_licenseList->viewport() && event->type() == QEvent::Resize)
        SizeColumns();
    // When the list gains the focus with no current row, the first row becomes current, so keys
    // act on a row at once.
    if (watched == m_licenseList && event->type() == QEvent::FocusIn && m_licenseList->currentItem() == nullptr &&
        m_licenseList->topLevelItemCount() > 0)
        m_licenseList->setCurrentItem(m_licenseList->topLevelItem(0));
    // Events pass on: the filter never consumes them.
    return QDialog::eventFilter(watched, event);
}

void CLicensesDlg::EditSelectedCount()
{
    QTreeWidgetItem* item = m_licenseList->currentItem();
    if (item == nullptr)
        return;
    m_licenseList->setFocus(Qt::OtherFocusReason);
    m_licenseList->editItem(item, kCountColumn);
}

bool CLicensesDlg::EndCountEdit(int row, const QString& text)
{
    CLicenseSet* set = CurrentSet();
    // A missing set or an out-of-range row is refused and changes nothing.
    if (set == nullptr || row < 0 || row >= static_cast<int>(m_aRows.size()))
        return false;
    // Text the files' encoding cannot hold has characters other than digits: refused as well.
    const std::string bytes = FromQString(text).value_or("?");
    const std::optional<unsigned int> count = AcceptLicenseCountEdit(m_app.GetPlatform().prompts, bytes);
    // Both the text check and the set update must succeed; on either failure the row, the cell and
    // the total stay unchanged.
    if (!count || !SetLicenseCount(*set, m_aRows[static_cast<size_t>(row)].server, *count))
        return false;
    m_aRows[static_cast<size_t>(row)].count = *count;
    m_licenseList->topLevelItem(row)->setText(kCountColumn, QString::number(*count));
    ShowTotal();
    return true;
}

void CLicensesDlg::OnApplicationChanged(int index)
{
    // The combo reports -1 when it is cleared; that case is ignored.
    if (index < 0 || index >= static_cast<int>(m_aSets.size()))
        return;
    const CLicenseSet& set = m_aSets[static_cast<size_t>(index)];
    m_strCurrentName = set.m_strName;
    // The title follows the chosen application from here on; until the first switch it is the
    // caption given to the constructor.
    setWindowTitle(ToQString(LicenseDialogTitle(set.m_strName)));
    // The rows keep their servers and show the chosen definition's counts.
    ShowLicenseCounts(m_aRows, set);
    // The list's rows match m_aRows one to one, as FillRows made them, so each row index is a
    // valid item.
    for (size_t row = 0; row < m_aRows.size(); ++row)
        m_licenseList->topLevelItem(static_cast<int>(row))->setText(kCountColumn, QString::number(m_aRows[row].count));
    ShowTotal();
}

} // namespace pld
