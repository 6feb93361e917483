#pragma once

#include <QLineEdit>

namespace pld {

// The edit of a money field: it takes digits, the user's decimal separator and Backspace as
// characters, and Backspace, Home, End, Left and Right as keys (plus Delete where the
// separator is "." — the platform the servers' tools come from confuses the two); everything
// else typed is dropped. Several separators can be typed: the money exchange refuses them.
class CNumericEdit : public QLineEdit {
    Q_OBJECT
public:
    // `decimalSeparator` is the user's setting; its first character counts, "." when empty.
    explicit CNumericEdit(const std::string& decimalSeparator, QWidget* parent = nullptr);

    char Separator() const { return m_separator; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    char m_separator;
};

} // namespace pld
