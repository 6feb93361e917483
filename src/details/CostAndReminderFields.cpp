/*
 * Builds the reminder and cost controls that two dialogs lay out alike, and wires how they behave.
 * CReminderSpin accepts up to three typed digits, but its arrows move only within its
 * ReminderRange, so a typed value out of range stays until ExchangeReminder checks it against that
 * same range. NewReminderFields and AddCostFields create the widgets as children of the caller's
 * widget and return plain structs of pointers; LoadUnitChoices and LoadReminderPositions then fill
 * them from a definition. Cost edits select their whole text on focus through an event filter, and
 * RereadMoneyOnChange keeps a caller-owned cents value current while the text parses.
 */
#include "details/CostAndReminderFields.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <iterator>
#include <utility>

#include "StringTable.h"
#include "details/CNumericEdit.h"
#include "model/Money.h"
#include "ui/DataExchange.h"
#include "ui/QtText.h"

namespace pld {

namespace {

// The most a reminder edit takes as typed: three digits.
constexpr int kLargestTyped = 999;

QString Tr(const char* text)
{
    // Every string here is translated under one context, so all of them are looked up together.
    return QCoreApplication::translate("pld::CostAndReminderFields", text);
}

// Room for the largest amount, "99999999.99", and a little more.
int CostFieldWidth(const QLineEdit& field)
{
    // The width fits the sample text plus two average characters, and does not depend on the
    // field's current text.
    return field.fontMetrics().horizontalAdvance(QStringLiteral("99999999.99")) +
           field.fontMetrics().averageCharWidth() * 2;
}

class SelectAllOnFocusFilter : public QObject {
public:
    using QObject::QObject;

    // The filter is parented to the field, so it is deleted together with the field.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            auto* field = static_cast<QLineEdit*>(watched);
            field->selectAll();
            // A click places the caret after the focus arrives: select again once it has.
            if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) {
                // The guard skips the second selection when the field is gone or has already lost
                // focus by the time the zero-delay timer runs.
                QTimer::singleShot(0, field, [guard = QPointer<QLineEdit>(field)] {
                    if (guard && guard->hasFocus())
                        guard->selectAll();
                });
            }
        }
        // Returning false lets the focus event go on to the field as usual.
        return false;
    }
};

} // namespace

CReminderSpin::CReminderSpin(ReminderRange allowed, QWidget* parent) : QSpinBox(parent), m_allowed(allowed)
{
    // The range is the typing limit, not the allowed range, so a typed 500 in a 0 to 60 spin is
    // kept rather than clamped.
    setRange(0, kLargestTyped);
    setValue(allowed.min);
    setAccelerated(false);
    setAlignment(Qt::AlignRight);
}

void CReminderSpin::SetPosition(int position)
{
    // For example, a stored 0 for a 1 to 10 range shows as 1, and 75 for a 0 to 60 range shows as
    // 60.
    setValue(std::clamp(position, m_allowed.min, m_allowed.max));
}

void CReminderSpin::stepBy(int steps)
{
    // From a typed 500 with a maximum of 60, one step down asks for 499, which is clamped to 60.
    SetPosition(value() + steps * singleStep());
    selectAll();
}

QAbstractSpinBox::StepEnabled CReminderSpin::stepEnabled() const
{
    if (isReadOnly() || !isEnabled())
        return StepNone;
    StepEnabled enabled = StepNone;
    // Disabling each direction at its bound greys the matching arrow and ignores the keys.
    if (value() < m_allowed.max)
        enabled |= StepUpEnabled;
    if (value() > m_allowed.min)
        enabled |= StepDownEnabled;
    return enabled;
}

ReminderFields NewReminderFields(QWidget& parent, const QString& title, const QString& initialLabel,
                                 const QString& subsequentLabel, const QString& resetLabel)
{
    ReminderFields fields;
    fields.group = new QGroupBox(title, &parent);
    auto* row = new QHBoxLayout(fields.group);
    // The labels and the ranges must stay in the same order, because index i pairs label i with
    // range i.
    const std::pair<const QString&, CReminderSpin**> labelled[] = {
        {initialLabel, &fields.initial}, {subsequentLabel, &fields.subsequent}, {resetLabel, &fields.reset}};
    const ReminderRange ranges[] = {kInitialReminderRange, kSubsequentReminderRange, kResetReminderRange};
    for (std::size_t i = 0; i < std::size(labelled); ++i) {
        auto* label = new QLabel(labelled[i].first, fields.group);
        auto* spin = new CReminderSpin(ranges[i], fields.group);
        *labelled[i].second = spin;
        label->setBuddy(spin);
        // The spacing goes only before the second and third pairs, so the row starts flush with
        // the first label.
        if (i > 0)
            row->addSpacing(label->fontMetrics().averageCharWidth() * 2);
        row->addWidget(label);
        row->addWidget(spin);
    }
    row->addStretch(1);
    return fields;
}

CostFields AddCostFields(QBoxLayout& row, QWidget& parent, const std::string& decimalSeparator)
{
    CostFields fields;
    fields.currency1 = new QLabel(&parent);
    fields.accessCost = new CNumericEdit(decimalSeparator, &parent);
    auto* perAccess = new QLabel(Tr("per access  AND "), &parent);
    fields.currency2 = new QLabel(&parent);
    fields.timeCost = new CNumericEdit(decimalSeparator, &parent);
    auto* per = new QLabel(Tr("per"), &parent);
    fields.unit = new QComboBox(&parent);
    fields.currency1->setBuddy(fields.accessCost);
    fields.currency2->setBuddy(fields.timeCost);
    perAccess->setBuddy(fields.accessCost);
    per->setBuddy(fields.unit);
    fields.accessCost->setAccessibleName(Tr("Cost per access"));
    fields.timeCost->setAccessibleName(Tr("Cost per time unit"));
    fields.unit->setAccessibleName(Tr("Time unit"));
    for (CNumericEdit* field : {fields.accessCost, fields.timeCost}) {
        field->setAlignment(Qt::AlignRight);
        field->setFixedWidth(CostFieldWidth(*field));
        SelectAllOnFocus(*field);
    }
    for (QWidget* control : std::initializer_list<QWidget*>{fields.currency1, fields.accessCost, perAccess,
                                                            fields.currency2, fields.timeCost, per, fields.unit})
        row.addWidget(control);
    row.addStretch(1);
    return fields;
}

void LoadUnitChoices(QComboBox& unit)
{
    unit.clear();
    // The index of each choice follows this order: 0 is hour and 1 is minute.
    unit.addItems({ToQString(LoadString(ids::kUnitHour)), ToQString(LoadString(ids::kUnitMinute))});
}

void LoadReminderPositions(const ReminderFields& fields, int nInitial, int nSubsequent, int nReset)
{
    fields.initial->SetPosition(nInitial);
    fields.subsequent->SetPosition(nSubsequent);
    // A stored reset of 0 is shown as the least allowed, 1.
    fields.reset->SetPosition(nReset);
}

void ExchangeReminder(DataExchange& exchange, CReminderSpin& spin, int& value)
{
    // The edit and the spin's own bounds are passed, so a value typed out of range gets the
    // exchange's range message.
    exchange.Integer(spin.Edit(), value, spin.Allowed().min, spin.Allowed().max);
}

void SelectAllOnFocus(QLineEdit& field)
{
    field.installEventFilter(new SelectAllOnFocusFilter(&field));
}

void RereadMoneyOnChange(QLineEdit& field, char decimalSeparator, std::uint32_t& cents)
{
    // The lambda captures cents by reference, so cents must outlive the field; text that does not
    // parse leaves cents unchanged.
    QObject::connect(&field, &QLineEdit::textChanged, &field, [&cents, decimalSeparator](const QString& text) {
        if (const std::optional<std::string> bytes = FromQString(text))
            if (const std::optional<std::uint32_t> parsed = ParseMoney(*bytes, decimalSeparator))
                cents = *parsed;
    });
}

} // namespace pld
