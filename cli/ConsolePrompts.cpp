#include "ConsolePrompts.h"

#include <cstdio>
#include <string>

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

PromptAnswer ConsolePrompts::Show(std::string_view text, PromptIcon icon, PromptButtons buttons,
                                  std::string_view caption)
{
    if (icon == PromptIcon::Exclamation || icon == PromptIcon::Stop)
        ++m_nProblems;
    std::string message(text);
    // Message boxes break lines with "\n"; keep the console output one message per block.
    std::fprintf(stderr, "pldadd-cli: %s: %s%s%s\n", IconWord(icon), caption.empty() ? "" : std::string(caption).c_str(),
                 caption.empty() ? "" : ": ", message.c_str());
    PromptAnswer answer = PromptAnswer::Ok;
    switch (buttons) {
    case PromptButtons::Ok: return PromptAnswer::Ok;
    case PromptButtons::OkCancel: answer = m_answer == PromptAnswer::Yes ? PromptAnswer::Ok : PromptAnswer::Cancel; break;
    case PromptButtons::YesNo:
    case PromptButtons::YesNoCancel: answer = m_answer == PromptAnswer::Yes ? PromptAnswer::Yes : PromptAnswer::No; break;
    }
    std::fprintf(stderr, "pldadd-cli: answered %s\n", AnswerWord(answer));
    return answer;
}

} // namespace pld
