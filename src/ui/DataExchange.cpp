/*
 * Each pass builds one DataExchange whose methods either copy a member into its control (loading)
 * or read the control back into the member (saving). Every method first checks Skipping, so once
 * Fail has cleared m_ok on a refused field, the remaining calls of that pass do nothing. Messages
 * go through the shared Prompts, and money fields use the separator fixed at construction.
 */
#include "ui/DataExchange.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "model/Money.h"
#include "platform/Prompts.h"
#include "platform/Text.h"
#include "ui/QtText.h"

namespace pld {

DataExchange::DataExchange(Prompts& prompts, bool saving, char decimalSeparator)
    : m_prompts(prompts), m_saving(saving), m_separator(decimalSeparator)
{
}

void FocusRefusedField(QWidget& field)
{
    // Only a line edit has its text selected; any other widget just takes the focus.
    if (auto* edit = qobject_cast<QLineEdit*>(&field))
        edit->selectAll();
    field.setFocus(Qt::OtherFocusReason);
}

void DataExchange::Fail(QWidget& field)
{
    m_ok = false;
    FocusRefusedField(field);
}

void DataExchange::Text(QLineEdit& field, std::string& value, int maxLength)
{
    if (Skipping())
        return;
    // The limit is set on both passes, so loading too caps what the user can type later.
    field.setMaxLength(maxLength);
    // The guard connects once per field, since it marks the field, so running Text on every pass
    // adds no second connection.
    RefuseUnrepresentableInput(field, m_prompts);
    if (!m_saving) {
        field.setText(ToQString(value));
        return;
    }
    // The guard keeps the field representable; text set by code is checked here again.
    const std::optional<std::string> text = FromQString(field.text().left(maxLength));
    if (!text) {
        m_prompts.Tell("This field holds a character that the servers' files cannot hold.", PromptIcon::Exclamation);
        Fail(field);
        return;
    }
    value = *text;
}

void DataExchange::Integer(QLineEdit& field, int& value, int min, int max)
{
    if (Skipping())
        return;
    if (!m_saving) {
        field.setText(QString::number(value));
        return;
    }
    bool number = false;
    // Trimmed so blanks around the number pass: " 12 " with min 1 and max 99 saves 12, while "" or
    // "1.5" fails toInt and gets the message.
    const int typed = field.text().trimmed().toInt(&number);
    if (!number || typed < min || typed > max) {
        m_prompts.Tell(Format("Please enter a whole number from %d to %d.", min, max), PromptIcon::Exclamation);
        Fail(field);
        return;
    }
    value = typed;
}

void DataExchange::Check(QAbstractButton& box, int& state)
{
    if (Skipping())
        return;
    // Any nonzero state loads as checked, but saving writes only 0 or 1, so a stored 2 comes back
    // as 1.
    if (m_saving)
        state = box.isChecked() ? 1 : 0;
    else
        box.setChecked(state != 0);
}

void DataExchange::ComboText(QComboBox& combo, std::string& value)
{
    if (Skipping())
        return;
    if (m_saving) {
        // No selection and a text with no Windows-1252 form both save as the empty string.
        value = combo.currentIndex() < 0 ? std::string() : FromQString(combo.currentText()).value_or(std::string());
        return;
    }
    // Exact, case-sensitive match; when nothing matches, the combo keeps the selection it had.
    const int index = combo.findText(ToQString(value), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index >= 0)
        combo.setCurrentIndex(index);
}

void DataExchange::Label(QLabel& label, const std::string& value)
{
    // Nothing is ever read back from a label.
    if (!Skipping() && !m_saving)
        label.setText(ToQString(value));
}

void DataExchange::Money(QLineEdit& field, std::uint32_t& cents)
{
    if (Skipping())
        return;
    if (!m_saving) {
        if (cents != kNoMoney)
            field.setText(ToQString(FormatMoney(cents, m_separator)));
        return;
    }
    const std::optional<std::uint32_t> parsed =
        ParseMoney(FromQString(field.text()).value_or(std::string("?")), m_separator);
    if (!parsed) {
        // A plain message: no icon, OK only.
        m_prompts.Show("Not a valid currency entry.", PromptIcon::None, PromptButtons::Ok);
        Fail(field);
        return;
    }
    cents = *parsed;
}

} // namespace pld
