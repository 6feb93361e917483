#pragma once

#include <QSpinBox>

#include <cstdint>
#include <string>

class QBoxLayout;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace pld {

class CNumericEdit;
class DataExchange;

// The fields that the advanced page and the Define Suite dialog share: the three inactive
// reminders, each an edit with an up-down, and the costs row, so that both look and behave
// alike.

struct ReminderRange {
    int min;
    int max;
};
inline constexpr ReminderRange kInitialReminderRange{0, 60};
inline constexpr ReminderRange kSubsequentReminderRange{0, 60};
inline constexpr ReminderRange kResetReminderRange{1, 10};

// A digits-only edit with an up-down, its number right-aligned. The arrows (buttons, Up, Down,
// PgUp, PgDown) stay within the allowed range, but a value typed beyond it is kept as typed,
// so that leaving the page names the range in the framework's message instead of changing
// the value quietly.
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

// The "Inactive Reminders" group: each up-down after its label, in a row. The title and the
// labels are the caller's, for they carry the access keys of the dialog they stand in.
struct ReminderFields {
    QGroupBox* group = nullptr;
    CReminderSpin* initial = nullptr;
    CReminderSpin* subsequent = nullptr;
    CReminderSpin* reset = nullptr;
};
ReminderFields NewReminderFields(QWidget& parent, const QString& title, const QString& initialLabel,
                                 const QString& subsequentLabel, const QString& resetLabel);

// The costs row, "$ [ ] per access  AND  $ [ ] per [unit]": the controls are made as
// children of `parent` in their tab order and laid out in `row`, which a stretch ends so that
// spare room goes after them. The amounts are right-aligned in fields of a fixed width that
// select their text on focus.
struct CostFields {
    QLabel* currency1 = nullptr;
    CNumericEdit* accessCost = nullptr;
    QLabel* currency2 = nullptr;
    CNumericEdit* timeCost = nullptr;
    QComboBox* unit = nullptr;
};
CostFields AddCostFields(QBoxLayout& row, QWidget& parent, const std::string& decimalSeparator);

// The unit combo's choices, "hour" then "minute", in place of any it had.
void LoadUnitChoices(QComboBox& unit);

// The three up-downs at a definition's reminder values.
void LoadReminderPositions(const ReminderFields& fields, int nInitial, int nSubsequent, int nReset);

// One reminder value through the data exchange, with the range message of the framework.
void ExchangeReminder(DataExchange& exchange, CReminderSpin& spin, int& value);

// A cost field selects its whole text whenever it gains the focus, by mouse too.
void SelectAllOnFocus(QLineEdit& field);

// A cost field's amount is read again into `cents` at every change of its text, while the
// text is an amount; the exchange makes it final when the page is left.
void RereadMoneyOnChange(QLineEdit& field, char decimalSeparator, std::uint32_t& cents);

} // namespace pld
