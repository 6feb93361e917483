#pragma once

#include "platform/Prompts.h"

namespace pld {

// Prompts for a batch run: messages go to standard error, questions take the answer given
// on the command line, since nobody is there to click.
class ConsolePrompts : public Prompts {
public:
    void SetAnswer(PromptAnswer answer) { m_answer = answer; }
    // Messages shown so far that tell of a failure (warning or error icon).
    int ProblemsShown() const { return m_nProblems; }

    PromptAnswer Show(std::string_view text, PromptIcon icon, PromptButtons buttons,
                      std::string_view caption = {}) override;
    void WarningBeep() override {}
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    void PumpOneMessage() override {}

private:
    PromptAnswer m_answer = PromptAnswer::No;
    int m_nProblems = 0;
};

} // namespace pld
