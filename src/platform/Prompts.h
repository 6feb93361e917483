#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pld {

enum class PromptIcon { None, Exclamation, Stop, Question, Information };
enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class PromptAnswer { Ok, Cancel, Yes, No };

// Everything the program says to the user or asks of the user goes through here: message
// boxes, the warning beep, the wait cursor, and the "let one window message through" and the
// progress of long loops. The GUI shows real dialogs, the CLI answers from its options, tests
// script the answers and record what was shown.
class Prompts {
public:
    virtual ~Prompts() = default;

    // A message box; the caption is the program's own unless one is given.
    virtual PromptAnswer Show(std::string_view text, PromptIcon icon, PromptButtons buttons,
                              std::string_view caption = {}) = 0;
    virtual void WarningBeep() = 0;
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
    // Lets the user interface breathe once inside a long loop.
    virtual void PumpOneMessage() = 0;
    // How far a long loop has come: `done` of `total` steps (bytes, rows or records), for a
    // progress display; each loop counts from 0 again. Nobody is told by default.
    virtual void ShowProgress(std::uint64_t /*done*/, std::uint64_t /*total*/) {}

    PromptAnswer Tell(std::string_view text, PromptIcon icon) { return Show(text, icon, PromptButtons::Ok); }
};

// Shows the wait cursor for the lifetime of the object.
class WaitCursor {
public:
    explicit WaitCursor(Prompts& prompts) : m_prompts(prompts) { m_prompts.BeginWaitCursor(); }
    ~WaitCursor() { m_prompts.EndWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    Prompts& m_prompts;
};

} // namespace pld
