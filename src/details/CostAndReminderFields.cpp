#include "details/CostAndReminderFields.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <algorithm>

#include "model/Money.h"
#include "ui/DataExchange.h"
#include "ui/QtText.h"

namespace pld {

namespace {

// The most a reminder edit takes as typed: three digits.
constexpr int kLargestTyped = 999;

class SelectAllOnFocusFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            auto* field = static_cast<QLineEdit*>(watched);
            field->selectAll();
            // A click places the caret after the focus arrives: select again once it has.
            if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) {
                QTimer::singleShot(0, field, [guard = QPointer<QLineEdit>(field)] {
                    if (guard && guard->hasFocus())
                        guard->selectAll();
                });
            }
        }
        return false;
    }
};

} // namespace

CReminderSpin::CReminderSpin(ReminderRange allowed, QWidget* parent) : QSpinBox(parent), m_allowed(allowed)
{
    setRange(0, kLargestTyped);
    setValue(allowed.min);
    setAccelerated(false);
}

void CReminderSpin::SetPosition(int position)
{
    setValue(std::clamp(position, m_allowed.min, m_allowed.max));
}

void CReminderSpin::stepBy(int steps)
{
    SetPosition(value() + steps * singleStep());
    selectAll();
}

QAbstractSpinBox::StepEnabled CReminderSpin::stepEnabled() const
{
    if (isReadOnly() || !isEnabled())
        return StepNone;
    StepEnabled enabled = StepNone;
    if (value() < m_allowed.max)
        enabled |= StepUpEnabled;
    if (value() > m_allowed.min)
        enabled |= StepDownEnabled;
    return enabled;
}

void LoadReminderPositions(CReminderSpin& initial, CReminderSpin& subsequent, CReminderSpin& reset,
                           int nInitial, int nSubsequent, int nReset)
{
    initial.SetPosition(nInitial);
    subsequent.SetPosition(nSubsequent);
    // A stored reset of 0 is shown as the least allowed, 1.
    reset.SetPosition(nReset);
}

void ExchangeReminder(DataExchange& exchange, CReminderSpin& spin, int& value)
{
    exchange.Integer(spin.Edit(), value, spin.Allowed().min, spin.Allowed().max);
}

void SelectAllOnFocus(QLineEdit& field)
{
    field.installEventFilter(new SelectAllOnFocusFilter(&field));
}

void RereadMoneyOnChange(QLineEdit& field, char decimalSeparator, std::uint32_t& cents)
{
    QObject::connect(&field, &QLineEdit::textChanged, &field, [&cents, decimalSeparator](const QString& text) {
        if (const std::optional<std::string> bytes = FromQString(text))
            if (const std::optional<std::uint32_t> parsed = ParseMoney(*bytes, decimalSeparator))
                cents = *parsed;
    });
}

} // namespace pld
