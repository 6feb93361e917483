#pragma once

#include <QSpinBox>

#include <cstdint>

class QLineEdit;

namespace pld {

class DataExchange;

// The fields that the advanced page and the Define Suite dialog share: the three inactive
// reminders, each an edit with an up-down, and the two cost fields.

struct ReminderRange {
    int min;
    int max;
};
inline constexpr ReminderRange kInitialReminderRange{0, 60};
inline constexpr ReminderRange kSubsequentReminderRange{0, 60};
inline constexpr ReminderRange kResetReminderRange{1, 10};

// A digits-only edit with an up-down. The arrows (buttons, Up, Down, PgUp, PgDown) stay
// within the allowed range, but a value typed beyond it is kept as typed, so that leaving
// the page names the range in the framework's message instead of changing the value quietly.
class CReminderSpin : public QSpinBox {
    Q_OBJECT
public:
    CReminderSpin(ReminderRange allowed, QWidget* parent = nullptr);

    ReminderRange Allowed() const { return m_allowed; }
    // Moves the up-down to a stored value, held within the allowed range.
    void SetPosition(int position);
    // The edit that holds the digits, for the data exchange.
    QLineEdit& Edit() const { return *lineEdit(); }

    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;

private:
    ReminderRange m_allowed;
};

// The three up-downs at a definition's reminder values.
void LoadReminderPositions(CReminderSpin& initial, CReminderSpin& subsequent, CReminderSpin& reset,
                           int nInitial, int nSubsequent, int nReset);

// One reminder value through the data exchange, with the range message of the framework.
void ExchangeReminder(DataExchange& exchange, CReminderSpin& spin, int& value);

// A cost field selects its whole text whenever it gains the focus, by mouse too.
void SelectAllOnFocus(QLineEdit& field);

// A cost field's amount is read again into `cents` at every change of its text, while the
// text is an amount; the exchange makes it final when the page is left.
void RereadMoneyOnChange(QLineEdit& field, char decimalSeparator, std::uint32_t& cents);

} // namespace pld
