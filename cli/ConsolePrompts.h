#pragma once

#include <iosfwd>

#include "ProgressLine.h"
#include "platform/Prompts.h"

namespace pld {

// Prompts for a batch run: messages go to standard error, questions take the answer given
// on the command line, since nobody is there to click. Long runs show their progress on a
// line of their own when the stream is a terminal.
class ConsolePrompts : public Prompts {
public:
    // Standard error, with progress when it is a terminal.
    ConsolePrompts();
    ConsolePrompts(std::ostream& messages, bool terminal) : m_progress(messages, terminal) {}

    ProgressLine& Progress() { return m_progress; }

    void SetAnswer(PromptAnswer answer) { m_answer = answer; }
    // Messages shown so far that tell of a failure (warning or error icon).
    int ProblemsShown() const { return m_nProblems; }

    PromptAnswer Show(std::string_view text, PromptIcon icon, PromptButtons buttons,
                      std::string_view caption = {}) override;
    void WarningBeep() override {}
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    // Called once per log line while the auto-discovery logs are read.
    void PumpOneMessage() override;

private:
    ProgressLine m_progress;
    long long m_nPumped = 0;
    PromptAnswer m_answer = PromptAnswer::No;
    int m_nProblems = 0;
};

} // namespace pld
