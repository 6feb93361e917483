#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/Prompts.h"

namespace pld::test {

struct ShownMessage {
    ShownMessage(std::string text_, PromptIcon icon_, PromptButtons buttons_ = PromptButtons::Ok,
                 std::string caption_ = {})
        : text(std::move(text_)), icon(icon_), buttons(buttons_), caption(std::move(caption_))
    {
    }

    std::string text;
    PromptIcon icon;
    PromptButtons buttons;
    std::string caption; // empty: the program's own

    bool operator==(const ShownMessage&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ShownMessage& message);

// What reached the user, in order.
enum class PromptEvent { Message, Beep, WaitCursorOn, WaitCursorOff, Pump };

// Prompts for tests: records every message and beep and answers from a script. Scripting an
// answer the message does not offer, or ending a wait cursor that was never begun, fails the
// running test.
class RecordingPrompts : public Prompts {
public:
    // Queued answers go to the following messages in order. Once they run out each message
    // gets the default answer: the one set here, or else its first button (OK or Yes).
    void QueueAnswers(std::initializer_list<PromptAnswer> answers);
    void SetDefaultAnswer(PromptAnswer answer) { m_defaultAnswer = answer; }

    PromptAnswer Show(std::string_view text, PromptIcon icon, PromptButtons buttons,
                      std::string_view caption = {}) override;
    void WarningBeep() override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void PumpOneMessage() override;
    void ShowProgress(std::uint64_t done, std::uint64_t total) override;

    // Called with each progress told, on the thread that tells it (a test can hold a worker
    // there until the window has shown it).
    void OnProgress(std::function<void(std::uint64_t done, std::uint64_t total)> hook)
    {
        m_onProgress = std::move(hook);
    }

    const std::vector<ShownMessage>& Messages() const { return m_messages; }
    std::vector<std::string> Texts() const;
    const std::vector<PromptEvent>& Events() const { return m_events; }
    // The progress told, as done and total, in order.
    const std::vector<std::pair<std::uint64_t, std::uint64_t>>& Progress() const { return m_progress; }
    int Count(PromptEvent event) const;
    // Wait cursors begun and not yet ended.
    int WaitCursorDepth() const { return m_waitCursorDepth; }
    size_t UnusedAnswers() const { return m_answers.size(); }

private:
    std::deque<PromptAnswer> m_answers;
    std::optional<PromptAnswer> m_defaultAnswer;
    std::vector<ShownMessage> m_messages;
    std::vector<PromptEvent> m_events;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> m_progress;
    std::function<void(std::uint64_t, std::uint64_t)> m_onProgress;
    int m_waitCursorDepth = 0;
};

} // namespace pld::test
