/*
 * Turns each prompt into a message block written through the progress line. Questions get the
 * answer set by SetAnswer, which is No until set. Warnings and errors are counted, and progress is
 * shown while the auto-discovery logs are read.
 */
#include "ConsolePrompts.h"

#include <iostream>
#include <string>

#include "TerminalText.h"

namespace pld {

namespace {

const char* IconWord(PromptIcon icon)
{
    switch (icon) {
    case PromptIcon::Exclamation: return "warning";
    case PromptIcon::Stop: return "error";
    case PromptIcon::Question: return "question";
    case PromptIcon::Information: return "note";
    case PromptIcon::None: break;
    }
    // PromptIcon::None, or any value outside the enumeration, gets the neutral word.
    return "message";
}

const char* AnswerWord(PromptAnswer answer)
{
    switch (answer) {
    case PromptAnswer::Ok: return "OK";
    case PromptAnswer::Cancel: return "Cancel";
    case PromptAnswer::Yes: return "Yes";
    case PromptAnswer::No: return "No";
    }
    return "";
}

} // namespace

ConsolePrompts::ConsolePrompts() : ConsolePrompts(std::cerr, StandardErrorIsTerminal()) {}

PromptAnswer ConsolePrompts::Show(std::string_view text, PromptIcon icon, PromptButtons buttons,
                                  std::string_view caption)
{
    // Only warnings and errors count toward ProblemsShown; notes and questions do not.
    if (icon == PromptIcon::Exclamation || icon == PromptIcon::Stop)
        ++m_nProblems;
    // Message boxes break lines with "\n"; keep the console output one message per block.
    // Messages quote server data, which must not act on the terminal.
    std::string message = std::string("pldadd-cli: ") + IconWord(icon) + ": " + TerminalText(caption) +
                          (caption.empty() ? "" : ": ") + TerminalText(text, LineBreaks::Keep);
    PromptAnswer answer = PromptAnswer::Ok;
    switch (buttons) {
    case PromptButtons::Ok: break;
    // Only a set answer of Yes accepts. With the default No, OK/Cancel gives Cancel and the Yes/No
    // kinds give No; a Yes/No/Cancel question never gets Cancel.
    case PromptButtons::OkCancel: answer = m_answer == PromptAnswer::Yes ? PromptAnswer::Ok : PromptAnswer::Cancel; break;
    case PromptButtons::YesNo:
    case PromptButtons::YesNoCancel: answer = m_answer == PromptAnswer::Yes ? PromptAnswer::Yes : PromptAnswer::No; break;
    }
    // Plain messages need no answer line, but questions record what was answered.
    if (buttons != PromptButtons::Ok)
        message += std::string("\npldadd-cli: answered ") + AnswerWord(answer);
    m_progress.Say(message);
    return answer;
}

void ConsolePrompts::PumpOneMessage()
{
    // Every line would make the terminal the bottleneck of a refresh.
    constexpr long long kLinesPerUpdate = 4096;
    // Every call is counted, and a line is shown on calls 4096, 8192 and so on, e.g. "... 8192
    // lines".
    if (++m_nPumped % kLinesPerUpdate == 0)
        m_progress.Show("pldadd-cli: reading the auto-discovery logs: " + std::to_string(m_nPumped) + " lines");
}

} // namespace pld
