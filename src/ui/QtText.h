#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

class QLineEdit;

namespace pld {

class Prompts;

// The one crossing between Qt's Unicode text and the core's Windows-1252 bytes.
QString ToQString(std::string_view windows1252);
// The text in Windows-1252, or nothing when one of its characters has no place there.
std::optional<std::string> FromQString(const QString& text);
// The index of the first character that Windows-1252 cannot hold, or -1.
qsizetype FirstUnrepresentable(const QString& text);

// Refuses, as it is typed or pasted, a character that the servers' files could not hold
// (it would reach them as "?"): the field keeps its previous text and the user is told why.
void RefuseUnrepresentableInput(QLineEdit& field, Prompts& prompts);

} // namespace pld
