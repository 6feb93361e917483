/*
 * Property page for a definition's times allowed, access and time costs, cost unit and inactive
 * reminders. The constructor reads the record's stored amounts and times allowed into members and
 * builds the controls. DoDataExchange moves values between the controls and those members.
 * OnKillActive joins the three typed ranges into one times-allowed text and refuses to leave when
 * a range is invalid. SaveTo then writes the members into a record. Under source method 3 every
 * editable control is disabled.
 */
#include "details/CAdvOptsPage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "StringTable.h"
#include "app/CAssistantApp.h"
#include "details/CNumericEdit.h"
#include "details/CostAndReminderFields.h"
#include "model/CAppDef.h"
#include "model/Money.h"
#include "model/TimeRanges.h"
#include "platform/Prompts.h"
#include "platform/Text.h"
#include "ui/DataExchange.h"
#include "ui/QtText.h"

namespace pld {

namespace {

constexpr int kSourceExistingServer = 3;
// Each range field is exchanged with this character limit, the length of "hh:mm-hh:mm".
constexpr int kRangeLength = 11;

// Room for a range of the longest form, "hh:mm-hh:mm", and a little more.
int RangeFieldWidth(const QLineEdit& field)
{
    // The width is the sample text's advance plus three average character widths.
    return field.fontMetrics().horizontalAdvance(QStringLiteral("00:00-00:00")) +
           field.fontMetrics().averageCharWidth() * 3;
}

} // namespace

// Both currency labels start with the same symbol. Without a record the costs stay 0 and times
// allowed empty, so the three ranges come from splitting "".
CAdvOptsPage::CAdvOptsPage(CAssistantApp& app, CAppDef* record, std::string timeSeparator, QWidget* parent)
    : PropertyPage(app.GetPlatform().prompts, tr("Advanced"), parent),
      m_app(app),
      m_chSeparator(MoneySeparator(app.m_strDecimalSeparator)),
      m_pRecord(record),
      m_strCurrency1(app.m_strCurrencySymbol),
      m_strCurrency2(app.m_strCurrencySymbol),
      m_strTimeSeparator(std::move(timeSeparator))
{
    if (record) {
        m_nAccessCost = CentsFromStoredAmount(record->m_strCostPerAccess);
        m_nTimeCost = CentsFromStoredAmount(record->m_strCostPerTime);
        m_strTimesAllowed = record->m_strTimesAllowed;
    }
    m_astrRanges = SplitTimesAllowed(m_strTimesAllowed);

    // The controls are made in their tab order, each with its final parent.
    // Times allowed: three ranges in a row.
    auto* times = new QGroupBox(tr("Tim&es Allowed"), this);
    auto* timesRow = new QHBoxLayout(times);
    for (int i = 0; i < kTimeRangeFields; ++i) {
        auto* field = new QLineEdit(times);
        // Fields are kept by index, so index i of m_astrRanges and a join's failedField both refer
        // to this field.
        m_aRangeFields[static_cast<std::size_t>(i)] = field;
        field->setAccessibleName(tr("Times allowed, range %1").arg(i + 1));
        field->setMinimumWidth(RangeFieldWidth(*field));
        timesRow->addWidget(field);
    }
    timesRow->addStretch();

    auto* costs = new QHBoxLayout;
    m_costs = AddCostFields(*costs, *this, app.m_strDecimalSeparator);
    RereadMoneyOnChange(*m_costs.accessCost, m_chSeparator, m_nAccessCost);
    RereadMoneyOnChange(*m_costs.timeCost, m_chSeparator, m_nTimeCost);

    m_reminders = NewReminderFields(*this, tr("&Inactive Reminders"), tr("Initial"), tr("Subsequent"), tr("Reset"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(times);
    layout->addSpacing(layout->spacing());
    layout->addLayout(costs);
    layout->addSpacing(layout->spacing());
    layout->addWidget(m_reminders.group);
    layout->addStretch();
}

void CAdvOptsPage::SaveTo(CAppDef& record) const
{
    // Times allowed is the text of the last accepted join in OnKillActive, not the fields' current
    // text.
    record.m_strTimesAllowed = m_strTimesAllowed;
    record.m_strCostPerTime = StoredAmountFromCents(m_nTimeCost);
    record.m_strCostPerAccess = StoredAmountFromCents(m_nAccessCost);
    // Only the unit's first letter is stored, upper-cased, so a unit text starting with "m" is
    // stored as "M". An empty unit leaves the record's unit as it was.
    if (!m_strUnit.empty())
        record.m_strCostUnit = std::string(1, AsciiUpper(m_strUnit.front()));
    record.m_nReminderInitial = m_nInitial;
    record.m_nReminderSubsequent = m_nSubsequent;
    record.m_nReminderReset = m_nReset;
}

void CAdvOptsPage::DoDataExchange(DataExchange& exchange)
{
    ExchangeReminder(exchange, *m_reminders.initial, m_nInitial);
    ExchangeReminder(exchange, *m_reminders.reset, m_nReset);
    ExchangeReminder(exchange, *m_reminders.subsequent, m_nSubsequent);
    exchange.ComboText(*m_costs.unit, m_strUnit);
    for (int i = 0; i < kTimeRangeFields; ++i)
        exchange.Text(*m_aRangeFields[static_cast<std::size_t>(i)], m_astrRanges[static_cast<std::size_t>(i)],
                      kRangeLength);
    exchange.Label(*m_costs.currency1, m_strCurrency1);
    exchange.Label(*m_costs.currency2, m_strCurrency2);
    exchange.Money(*m_costs.accessCost, m_nAccessCost);
    exchange.Money(*m_costs.timeCost, m_nTimeCost);
}

void CAdvOptsPage::OnInitDialog()
{
    PropertyPage::OnInitDialog();
    // With definitions taken from an existing server, the range, reminder, cost and unit controls
    // are all disabled; only the currency labels are left unchanged.
    if (m_app.m_nSourceMethod == kSourceExistingServer) {
        for (QWidget* control : std::initializer_list<QWidget*>{
                 m_aRangeFields[0], m_aRangeFields[1], m_aRangeFields[2], m_reminders.subsequent, m_reminders.reset,
                 m_reminders.initial, m_costs.accessCost, m_costs.timeCost, m_costs.unit})
            control->setEnabled(false);
    }
    // Without a record, the reset spin's position is set from its own current value.
    if (m_pRecord)
        LoadReminderPositions(m_reminders, m_pRecord->m_nReminderInitial, m_pRecord->m_nReminderSubsequent,
                              m_pRecord->m_nReminderReset);
    else
        m_reminders.reset->SetPosition(m_reminders.reset->value());

    // The blocker silences the unit combo while its choices are loaded and the current item is
    // set, and it lasts to the end of the method. Index 1 is chosen only when the record's stored
    // unit is "M"; anything else, or no record, gives 0.
    const QSignalBlocker quiet(m_costs.unit);
    LoadUnitChoices(*m_costs.unit);
    m_costs.unit->hidePopup();
    m_costs.unit->setCurrentIndex(m_pRecord && m_pRecord->m_strCostUnit == "M" ? 1 : 0);
}

bool CAdvOptsPage::OnSetActive()
{
    // Each time the page is shown, the range strings are split again from the last joined text.
    m_astrRanges = SplitTimesAllowed(m_strTimesAllowed);
    return PropertyPage::OnSetActive();
}

bool CAdvOptsPage::OnKillActive()
{
    TimeRangeFields typed;
    for (int i = 0; i < kTimeRangeFields; ++i)
        typed[static_cast<std::size_t>(i)] =
            FromQString(m_aRangeFields[static_cast<std::size_t>(i)]->text()).value_or(std::string("?"));
    const TimesAllowed joined = JoinTimeRanges(typed, m_strTimeSeparator);
    // failedField holds the index of the refused range, or a negative value when the join
    // succeeded. On a refusal the field's text is selected, the message shown, focus returned to
    // the field and times allowed cleared. The method then returns false before the base class
    // runs.
    if (joined.failedField >= 0) {
        QLineEdit& field = *m_aRangeFields[static_cast<std::size_t>(joined.failedField)];
        field.selectAll();
        GetPrompts().Show(LoadString(ids::kTimeFieldInvalid), PromptIcon::Exclamation, PromptButtons::Ok,
                          LoadString(ids::kTimeRangeCaption));
        FocusRefusedField(field);
        m_strTimesAllowed.clear();
        return false;
    }
    // Only an accepted join is stored, and it is stored before the base class's kill-active
    // handling.
    m_strTimesAllowed = joined.text;
    return PropertyPage::OnKillActive();
}

} // namespace pld
