/*
 * Defines or shows a suite: its name, queuing, costs, reminders and the components moved between a
 * stand-alone list and a suite list. The constructor copies the record's values into members and
 * builds the controls; the first show fills the lists from OfferSuiteComponents, pushes the copies
 * into the controls and, when not Editable, disables them. Add and Remove move selected names
 * between the two case-insensitively sorted lists, and UpdateOkButton tracks whether OK may be
 * pressed. accept pulls the controls back, checks the name, and only then writes the record,
 * giving a new suite a code and licence entries.
 */
#include "details/CSuiteDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "StringTable.h"
#include "app/CAssistantApp.h"
#include "details/CNumericEdit.h"
#include "details/CostAndReminderFields.h"
#include "model/CAppDefList.h"
#include "model/CDateFormat.h"
#include "model/Money.h"
#include "model/SuiteRules.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "platform/Text.h"
#include "ui/DataExchange.h"
#include "ui/QtText.h"

namespace pld {

namespace {

constexpr int kMaxSuiteNameLength = 100;

// Sorted as the platform's list boxes sort: without regard to letter case.
void InsertSorted(QListWidget& list, const QString& text)
{
    // Walks past every row that sorts before or equal to the text, ignoring case, so an equal name
    // lands after its match: inserting "beta" into "alpha", "Beta" gives row 2.
    int row = 0;
    while (row < list.count() && QString::compare(list.item(row)->text(), text, Qt::CaseInsensitive) <= 0)
        ++row;
    list.insertItem(row, text);
}

// The selected rows, highest first: moving them one by one keeps the lower rows in place.
std::vector<int> SelectedRowsDescending(const QListWidget& list)
{
    std::vector<int> rows;
    for (int row = 0; row < list.count(); ++row)
        if (list.item(row)->isSelected())
            rows.push_back(row);
    // Rows are gathered ascending and reversed; with rows 1 and 3 selected, taking row 1 first
    // would shift the other to row 2.
    std::reverse(rows.begin(), rows.end());
    return rows;
}

// Seconds of the clock's time of day since 1980, for seeding as the time in seconds does.
std::uint32_t SecondsNow(Clock& clock)
{
    const LocalDateTime now = clock.Now();
    // The date part comes from SecondsSince1980 and the time of day is added, e.g. 01:02:03 adds
    // 3723; the sum is truncated to 32 bits.
    const long long seconds =
        SecondsSince1980(now.month, now.day, now.year) + now.hour * 3600LL + now.minute * 60LL + now.second;
    return static_cast<std::uint32_t>(seconds);
}

QListWidget* NewComponentList(QWidget* parent)
{
    auto* list = new QListWidget(parent);
    // Extended selection lets several names be picked at once, and OnAdd and OnRemove move them
    // together.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    const QFontMetrics metrics = list->fontMetrics();
    // At least about 26 average characters wide and 9 lines high.
    list->setMinimumSize(metrics.averageCharWidth() * 26, metrics.lineSpacing() * 9);
    return list;
}

} // namespace

// The record must not be null. The name is copied only when the record is a suite (type "S"), and
// the stored amounts are turned into cents; the controls are filled at the first show.
CSuiteDlg::CSuiteDlg(QWidget* parent, CAssistantApp& app, CAppDefList& definitions, std::string_view caption,
                     CAppDef* record, int existing)
    : QDialog(parent),
      m_app(app),
      m_definitions(definitions),
      m_bQueuing(record->m_strQueuing == "Q" ? 1 : 0),
      m_strSuiteName(record->m_strType == "S" ? record->m_strName : std::string()),
      m_strCurrencyLabel1(app.m_strCurrencySymbol),
      m_strCurrencyLabel2(app.m_strCurrencySymbol),
      m_bExisting(existing),
      m_strCaption(caption),
      m_pRecord(record),
      m_nTimeCost(CentsFromStoredAmount(record->m_strCostPerTime)),
      m_nAccessCost(CentsFromStoredAmount(record->m_strCostPerAccess))
{
    BuildControls();
}

void CSuiteDlg::BuildControls()
{
    // Suite: the name and queuing.
    auto* suiteGroup = new QGroupBox(tr("Suite"), this);
    auto* nameLabel = new QLabel(tr("Suite &Name"), suiteGroup);
    m_nameEdit = new QLineEdit(suiteGroup);
    m_nameEdit->setMinimumWidth(m_nameEdit->fontMetrics().averageCharWidth() * 36);
    nameLabel->setBuddy(m_nameEdit);
    m_queuingBox = new QCheckBox(tr("&Queuing"), suiteGroup);
    auto* suiteLayout = new QHBoxLayout(suiteGroup);
    suiteLayout->addWidget(nameLabel);
    suiteLayout->addWidget(m_nameEdit, 1);
    suiteLayout->addSpacing(suiteLayout->spacing() * 3);
    suiteLayout->addWidget(m_queuingBox);

    // Applications: the two lists with the buttons between them.
    auto* applicationsGroup = new QGroupBox(tr("Applications"), this);
    auto* standAloneLabel = new QLabel(tr("Stan&d Alone Applications"), applicationsGroup);
    m_standAloneList = NewComponentList(applicationsGroup);
    standAloneLabel->setBuddy(m_standAloneList);
    m_addButton = new QPushButton(tr("&Add ->"), applicationsGroup);
    m_removeButton = new QPushButton(tr("R&emove"), applicationsGroup);
    auto* suiteListLabel = new QLabel(tr("Applicati&ons in Suite"), applicationsGroup);
    m_suiteList = NewComponentList(applicationsGroup);
    suiteListLabel->setBuddy(m_suiteList);
    auto* moveButtons = new QVBoxLayout;
    moveButtons->addStretch(1);
    moveButtons->addWidget(m_addButton);
    moveButtons->addWidget(m_removeButton);
    moveButtons->addStretch(1);
    auto* applicationsLayout = new QGridLayout(applicationsGroup);
    applicationsLayout->addWidget(standAloneLabel, 0, 0);
    applicationsLayout->addWidget(suiteListLabel, 0, 2);
    applicationsLayout->addWidget(m_standAloneList, 1, 0);
    applicationsLayout->addLayout(moveButtons, 1, 1);
    applicationsLayout->addWidget(m_suiteList, 1, 2);
    applicationsLayout->setColumnStretch(0, 1);
    applicationsLayout->setColumnStretch(2, 1);

    // Costs and inactive reminders, as on the advanced page.
    auto* costsGroup = new QGroupBox(tr("&Costs"), this);
    auto* costsLayout = new QHBoxLayout(costsGroup);
    // The money edits take the app's decimal separator, as does UpdateData.
    m_costs = AddCostFields(*costsLayout, *costsGroup, m_app.m_strDecimalSeparator);

    m_reminders = NewReminderFields(*this, tr("Inactive Reminders"), tr("&Initial"), tr("&Subsequent"), tr("&Reset"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_okButton = buttons->button(QDialogButtonBox::Ok);
    m_cancelButton = buttons->button(QDialogButtonBox::Cancel);
    m_okButton->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSuiteDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSuiteDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(suiteGroup);
    layout->addWidget(applicationsGroup, 1);
    layout->addWidget(costsGroup);
    layout->addWidget(m_reminders.group);
    layout->addWidget(buttons);

    QWidget* order[] = {m_nameEdit,          m_queuingBox,        m_standAloneList,   m_addButton,
                        m_removeButton,      m_suiteList,         m_costs.accessCost, m_costs.timeCost,
                        m_costs.unit,        m_reminders.initial, m_reminders.subsequent,
                        m_reminders.reset,   m_okButton,          m_cancelButton};
    // Each pair is chained, so Tab follows this list whatever order the controls were created in.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(m_addButton, &QPushButton::clicked, this, &CSuiteDlg::OnAdd);
    connect(m_removeButton, &QPushButton::clicked, this, &CSuiteDlg::OnRemove);
    // OnAdd and OnRemove also check Editable; the suite list stays enabled in display-only mode,
    // so its double-clicks do reach here.
    connect(m_standAloneList, &QListWidget::itemDoubleClicked, this, [this] {
        if (Editable())
            OnAdd();
    });
    connect(m_suiteList, &QListWidget::itemDoubleClicked, this, [this] {
        if (Editable())
            OnRemove();
    });
}

void CSuiteDlg::showEvent(QShowEvent* event)
{
    // Runs only on the first show, so editability and the disabled controls are fixed then;
    // SetReadOnly must come before it.
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

bool CSuiteDlg::Editable() const
{
    return !m_bReadOnly && m_app.m_nSourceMethod != CAppDefList::kExistingServer;
}

void CSuiteDlg::OnInitDialog()
{
    m_initialised = true;
    setWindowTitle(ToQString(m_strCaption));
    {
        WaitCursor wait(m_app.GetPlatform().prompts);
        // The offer splits the definitions into the suite's current components and the stand-alone
        // names; m_bExisting is passed as a bool.
        const SuiteOffer offer = OfferSuiteComponents(m_definitions, *m_pRecord, m_bExisting != 0);
        m_standAloneList->clear();
        m_suiteList->clear();
        for (const std::string& name : offer.inSuite)
            InsertSorted(*m_suiteList, ToQString(name));
        for (const std::string& name : offer.standAlone)
            InsertSorted(*m_standAloneList, ToQString(name));
    }
    if (m_standAloneList->count() > 0)
        m_standAloneList->setCurrentRow(0);

    LoadUnitChoices(*m_costs.unit);
    // Any unit other than "M" shows the hour text; UpdateData(false) then puts this text into the
    // combo.
    m_strUnitText = LoadString(m_pRecord->m_strCostUnit == "M" ? ids::kUnitMinute : ids::kUnitHour);

    UpdateData(false);
    // After UpdateData(false), so the record's reminder positions replace the member defaults of
    // 30, 10 and 5 that the exchange has just written.
    LoadReminderPositions(m_reminders, m_pRecord->m_nReminderInitial, m_pRecord->m_nReminderSubsequent,
                          m_pRecord->m_nReminderReset);

    const bool editable = Editable();
    if (!editable) {
        m_standAloneList->clearSelection();
        m_standAloneList->setEnabled(false);
        // The suite list stays enabled so that it can be scrolled.
        for (QWidget* control : std::initializer_list<QWidget*> {
                 m_nameEdit, m_addButton, m_removeButton, m_queuingBox, m_costs.accessCost, m_costs.unit,
                 m_costs.timeCost, m_reminders.initial, m_reminders.subsequent, m_reminders.reset})
            control->setEnabled(false);
    } else {
        // Each button is enabled only while its source list has names.
        m_addButton->setEnabled(m_standAloneList->count() > 0);
        m_removeButton->setEnabled(m_suiteList->count() > 0);
    }
    // Connected after the name was filled in, so loading it raises no character warning.
    connect(m_nameEdit, &QLineEdit::textChanged, this, &CSuiteDlg::OnNameChanged);
    UpdateOkButton();
    if (editable)
        m_nameEdit->setFocus(Qt::OtherFocusReason);
    else
        m_suiteList->setFocus(Qt::OtherFocusReason);
}

void CSuiteDlg::DoDataExchange(DataExchange& exchange)
{
    ExchangeReminder(exchange, *m_reminders.initial, m_nInitial);
    ExchangeReminder(exchange, *m_reminders.reset, m_nReset);
    ExchangeReminder(exchange, *m_reminders.subsequent, m_nSubsequent);
    exchange.Check(*m_queuingBox, m_bQueuing);
    exchange.Text(*m_nameEdit, m_strSuiteName, kMaxSuiteNameLength);
    exchange.ComboText(*m_costs.unit, m_strUnitText);
    exchange.Label(*m_costs.currency1, m_strCurrencyLabel1);
    exchange.Label(*m_costs.currency2, m_strCurrencyLabel2);
    // Amounts are exchanged as cents, using the separator given to the exchange in UpdateData.
    exchange.Money(*m_costs.accessCost, m_nAccessCost);
    exchange.Money(*m_costs.timeCost, m_nTimeCost);
}

bool CSuiteDlg::UpdateData(bool save)
{
    // The direction follows `save`; Ok() is false when a field was refused, and the caller then
    // stops.
    DataExchange exchange(m_app.GetPlatform().prompts, save, MoneySeparator(m_app.m_strDecimalSeparator));
    DoDataExchange(exchange);
    return exchange.Ok();
}

void CSuiteDlg::OnAdd()
{
    if (m_standAloneList->count() == 0 || !Editable())
        return;
    int lowest = -1;
    for (const int row : SelectedRowsDescending(*m_standAloneList)) {
        lowest = row;
        // Checked before each move: at the limit the user is told and the remaining selected names
        // stay where they are.
        if (m_suiteList->count() >= kMostSuiteComponents) {
            m_app.GetPlatform().prompts.Tell(LoadString(ids::kSuiteComponentLimit), PromptIcon::Exclamation);
            break;
        }
        const std::unique_ptr<QListWidgetItem> item(m_standAloneList->takeItem(row));
        InsertSorted(*m_suiteList, item->text());
    }
    m_addButton->setEnabled(m_standAloneList->count() > 0);
    m_removeButton->setEnabled(m_suiteList->count() > 0);
    // The lowest moved position, clamped to the last row, is selected again; e.g. moving rows 3
    // and 4 out of five leaves three rows, so row 2 is selected.
    if (m_standAloneList->count() > 0 && lowest >= 0)
        m_standAloneList->setCurrentRow(std::min(lowest, m_standAloneList->count() - 1),
                                        QItemSelectionModel::Select);
    UpdateOkButton();
}

void CSuiteDlg::OnRemove()
{
    if (m_suiteList->count() == 0 || !Editable())
        return;
    int lowest = -1;
    for (const int row : SelectedRowsDescending(*m_suiteList)) {
        lowest = row;
        const std::unique_ptr<QListWidgetItem> item(m_suiteList->takeItem(row));
        // The taken item is owned and freed here; only its text is inserted into the other list.
        InsertSorted(*m_standAloneList, item->text());
    }
    m_removeButton->setEnabled(m_suiteList->count() > 0);
    m_addButton->setEnabled(m_standAloneList->count() > 0);
    if (m_suiteList->count() > 0 && lowest >= 0)
        m_suiteList->setCurrentRow(std::min(lowest, m_suiteList->count() - 1), QItemSelectionModel::Select);
    UpdateOkButton();
}

void CSuiteDlg::WarnOfCharacter(int index)
{
    m_app.GetPlatform().prompts.Tell(LoadString(ids::kSuiteNameCharacter), PromptIcon::Exclamation);
    m_nameEdit->setSelection(index, 1);
    m_nameEdit->setFocus(Qt::OtherFocusReason);
}

void CSuiteDlg::OnNameChanged()
{
    // The field's own text: a character the files cannot hold has been taken out again by then.
    const std::string name = FromQString(m_nameEdit->text()).value_or(std::string());
    // Warns again on every change while a forbidden character is still in the name.
    const auto at = ForbiddenSuiteNameCharacter(name);
    if (at != std::string::npos)
        WarnOfCharacter(static_cast<int>(at));
    UpdateOkButton();
}

void CSuiteDlg::UpdateOkButton()
{
    // OK needs an editable dialog, a nonempty name and at least two components; with one component
    // it stays disabled.
    m_okButton->setEnabled(Editable() && !m_nameEdit->text().isEmpty() && m_suiteList->count() > 1);
}

void CSuiteDlg::accept()
{
    // Guards Enter and other routes to accept while OK is disabled.
    if (!m_okButton->isEnabled())
        return;
    if (!UpdateData(true))
        return;
    // A ";" or ":" would break the definitions file's line: the name is refused, not stored.
    const auto forbidden = ForbiddenSuiteNameCharacter(m_strSuiteName);
    if (forbidden != std::string::npos) {
        WarnOfCharacter(static_cast<int>(forbidden));
        return;
    }
    // Only a new suite is checked for a name already in use.
    if (!m_bExisting && SuiteNameInUse(m_definitions, m_strSuiteName)) {
        m_app.GetPlatform().prompts.Tell(Format(LoadString(ids::kSuiteNameInUse), m_strSuiteName),
                                         PromptIcon::Exclamation);
        FocusRefusedField(*m_nameEdit);
        return;
    }

    CAppDef& record = *m_pRecord;
    record.m_strName = m_strSuiteName;
    record.m_strCostPerTime = StoredAmountFromCents(m_nTimeCost);
    record.m_strCostPerAccess = StoredAmountFromCents(m_nAccessCost);
    // The unit is stored as the uppercased first character of its text, e.g. a text starting with
    // "m" gives "M"; an empty text keeps the stored unit.
    if (!m_strUnitText.empty())
        record.m_strCostUnit = std::string(1, AsciiUpper(m_strUnitText.front()));
    record.m_nReminderInitial = m_nInitial;
    record.m_nReminderSubsequent = m_nSubsequent;
    record.m_nReminderReset = m_nReset;
    record.m_strQueuing = m_bQueuing ? "Q" : "";

    std::vector<std::string> names;
    for (int row = 0; row < m_suiteList->count(); ++row)
        names.push_back(FromQString(m_suiteList->item(row)->text()).value_or(std::string()));
    // Component codes are looked up from the names in the suite list's order.
    record.m_astrComponents = SuiteComponentCodes(m_definitions, names);

    Platform& platform = m_app.GetPlatform();
    if (!m_bExisting) {
        // Seeded from the clock just before drawing, and only for a new suite, so an existing
        // suite keeps its code.
        platform.random.Seed(SecondsNow(platform.clock));
        record.m_strCode = DrawSuiteCode(m_definitions, platform.random);
    }
    record.m_bSelected = 1;
    record.m_strType = "S";
    // Licence entries are added for the selected server group only when the suite is new.
    if (!m_bExisting)
        AddSuiteLicenseEntries(record, m_app.m_ServerGroups.m_pSelectedGroup);
    // Reached only after every check passed and the record was written; each refusal above returns
    // with the record untouched.
    QDialog::accept();
}

} // namespace pld
