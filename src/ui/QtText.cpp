/*
 * Converts between Qt strings and Windows-1252 bytes one unit at a time through the Windows1252
 * helpers. FirstUnrepresentable is the one test: FromQString refuses any text it flags, and
 * RefuseUnrepresentableInput runs it on every edit, putting the field back to the last text that
 * passed.
 */
#include "ui/QtText.h"

#include <QLineEdit>

#include <algorithm>
#include <memory>

#include "platform/Prompts.h"
#include "platform/Windows1252.h"

namespace pld {

QString ToQString(std::string_view windows1252)
{
    QString text;
    text.reserve(static_cast<qsizetype>(windows1252.size()));
    for (const char byte : windows1252)
        text.append(QChar(Windows1252ToUnicode(static_cast<unsigned char>(byte))));
    return text;
}

qsizetype FirstUnrepresentable(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // A unit passes only when turning it into a byte and back gives the same unit again.
        if (Windows1252ToUnicode(static_cast<unsigned char>(Windows1252FromUtf16(unit))) != unit)
            return i;
    }
    return -1;
}

std::optional<std::string> FromQString(const QString& text)
{
    if (FirstUnrepresentable(text) >= 0)
        return std::nullopt;
    return Utf16ToWindows1252(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                  static_cast<size_t>(text.size())));
}

void RefuseUnrepresentableInput(QLineEdit& field, Prompts& prompts)
{
    // The property marks the field once guarded, so repeated calls, one per loading pass, connect
    // only once.
    if (field.property("pldGuarded").toBool())
        return;
    field.setProperty("pldGuarded", true);
    // Shared so that every call of the handler reads and updates the same last accepted text.
    auto accepted = std::make_shared<QString>(field.text());
    QObject::connect(&field, &QLineEdit::textChanged, &field, [&field, &prompts, accepted](const QString& text) {
        const qsizetype bad = FirstUnrepresentable(text);
        if (bad < 0) {
            *accepted = text;
            return;
        }
        // A surrogate pair is joined so that the message names the whole character rather than its
        // first half.
        const char32_t character = text[bad].isHighSurrogate() && bad + 1 < text.size()
                                       ? QChar::surrogateToUcs4(text[bad], text[bad + 1])
                                       : text[bad].unicode();
        // Clamped because the restored text can be shorter than the text that held the cursor.
        const int cursor = std::min(field.cursorPosition(), static_cast<int>(accepted->size()));
        {
            // Blocked so that restoring the old text does not run this handler again.
            const QSignalBlocker quiet(field);
            field.setText(*accepted);
        }
        field.setCursorPosition(cursor);
        prompts.Tell(UnrepresentableCharacterMessage(character), PromptIcon::Exclamation);
    });
}

} // namespace pld
