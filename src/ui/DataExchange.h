#pragma once

#include <cstdint>
#include <string>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace pld {

class Prompts;

// Moves values between a page's members and its controls, in one direction per pass. On
// saving, a field that refuses its text says why, takes the focus with its text selected,
// and ends the pass: the fields after it are left alone and Ok() is false.
class DataExchange {
public:
    DataExchange(Prompts& prompts, bool saving, char decimalSeparator = '.');

    bool Saving() const { return m_saving; }
    bool Ok() const { return m_ok; }

    // Text of at most maxLength characters (the field takes no more). Characters that the
    // servers' files cannot hold are refused as they are typed.
    void Text(QLineEdit& field, std::string& value, int maxLength);
    // A whole number from min to max, with the standard message when it is not one.
    void Integer(QLineEdit& field, int& value, int min, int max);
    void Check(QAbstractButton& box, int& state);
    // The selected entry's text; loading selects the entry with that text, if any.
    void ComboText(QComboBox& combo, std::string& value);
    // A label only ever shows a member.
    void Label(QLabel& label, const std::string& value);
    // Cents with the user's decimal separator; loading all bits set leaves the field as it is.
    void Money(QLineEdit& field, std::uint32_t& cents);

    // Ends the pass with a failure on `field` after the message has been shown.
    void Fail(QWidget& field);

private:
    bool Skipping() const { return !m_ok; }

    Prompts& m_prompts;
    const bool m_saving;
    const char m_separator;
    bool m_ok = true;
};

// Selects a field's whole text, shows it and gives it the focus, as every refused field does.
void FocusRefusedField(QWidget& field);

} // namespace pld
