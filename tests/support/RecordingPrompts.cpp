/*
 * Implements the recording prompt double. Each Show call stores the message and a Message event,
 * then answers from the queued script, else from the set default, else with the first button. An
 * answer the buttons do not offer fails the running test but is still returned. Beeps, pumps and
 * wait-cursor calls only append events, and the wait-cursor depth is counted so that an unmatched
 * end fails the test. Progress reports are stored and passed to the optional hook on the calling
 * thread. Texts and Count read the records back for assertions.
 */
#include "support/RecordingPrompts.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace pld::test {

namespace {

const char* IconName(PromptIcon icon)
{
    switch (icon) {
    case PromptIcon::None: return "no icon";
    case PromptIcon::Exclamation: return "exclamation";
    case PromptIcon::Stop: return "stop";
    case PromptIcon::Question: return "question";
    case PromptIcon::Information: return "information";
    }
    return "?";
}

const char* ButtonsName(PromptButtons buttons)
{
    switch (buttons) {
    case PromptButtons::Ok: return "OK";
    case PromptButtons::OkCancel: return "OK/Cancel";
    case PromptButtons::YesNo: return "Yes/No";
    case PromptButtons::YesNoCancel: return "Yes/No/Cancel";
    }
    return "?";
}

// Whether a button set offers this answer. YesNoCancel accepts any answer but Ok, so Cancel passes
// for YesNoCancel but fails for YesNo.
bool Offers(PromptButtons buttons, PromptAnswer answer)
{
    switch (buttons) {
    case PromptButtons::Ok: return answer == PromptAnswer::Ok;
    case PromptButtons::OkCancel: return answer == PromptAnswer::Ok || answer == PromptAnswer::Cancel;
    case PromptButtons::YesNo: return answer == PromptAnswer::Yes || answer == PromptAnswer::No;
    case PromptButtons::YesNoCancel: return answer != PromptAnswer::Ok;
    }
    return false;
}

// Used when nothing is queued and no default is set: Ok for the two OK sets, and Yes for the two
// Yes sets.
PromptAnswer FirstButton(PromptButtons buttons)
{
    return buttons == PromptButtons::Ok || buttons == PromptButtons::OkCancel ? PromptAnswer::Ok : PromptAnswer::Yes;
}

} // namespace

std::ostream& operator<<(std::ostream& out, const ShownMessage& message)
{
    out << '"' << message.text << "\" (" << IconName(message.icon) << ", " << ButtonsName(message.buttons);
    // The caption is printed only when set, so a message with the program's own caption prints as
    // "Save?" (question, Yes/No).
    if (!message.caption.empty())
        out << ", caption \"" << message.caption << '"';
    return out << ')';
}

void RecordingPrompts::QueueAnswers(std::initializer_list<PromptAnswer> answers)
{
    // Appends after any answers still queued, so several calls build one longer sequence.
    m_answers.insert(m_answers.end(), answers);
}

PromptAnswer RecordingPrompts::Show(std::string_view text, PromptIcon icon, PromptButtons buttons,
                                    std::string_view caption)
{
    m_messages.emplace_back(std::string(text), icon, buttons, std::string(caption));
    m_events.push_back(PromptEvent::Message);
    // The default is worked out first and is replaced only when a queued answer remains. For
    // example, with nothing queued and no default set, a YesNoCancel message gets Yes.
    PromptAnswer answer = m_defaultAnswer.value_or(FirstButton(buttons));
    if (!m_answers.empty()) {
        answer = m_answers.front();
        m_answers.pop_front();
    }
    // The message is recorded before this check so the failure text can name it. The answer is
    // returned anyway, so the code under test carries on.
    if (!Offers(buttons, answer))
        ADD_FAILURE() << "the scripted answer is not a button of " << m_messages.back();
    return answer;
}

void RecordingPrompts::WarningBeep()
{
    m_events.push_back(PromptEvent::Beep);
}

void RecordingPrompts::BeginWaitCursor()
{
    ++m_waitCursorDepth;
    m_events.push_back(PromptEvent::WaitCursorOn);
}

void RecordingPrompts::EndWaitCursor()
{
    // An unmatched end is reported instead of letting the depth go below zero. The event is
    // recorded in either case.
    if (m_waitCursorDepth == 0)
        ADD_FAILURE() << "the wait cursor was ended without being begun";
    else
        --m_waitCursorDepth;
    m_events.push_back(PromptEvent::WaitCursorOff);
}

void RecordingPrompts::PumpOneMessage()
{
    m_events.push_back(PromptEvent::Pump);
}

void RecordingPrompts::ShowProgress(std::uint64_t done, std::uint64_t total)
{
    m_progress.emplace_back(done, total);
    // The hook runs after the value is recorded, and only when one was set.
    if (m_onProgress)
        m_onProgress(done, total);
}

std::vector<std::string> RecordingPrompts::Texts() const
{
    std::vector<std::string> texts;
    for (const ShownMessage& message : m_messages)
        texts.push_back(message.text);
    return texts;
}

int RecordingPrompts::Count(PromptEvent event) const
{
    // Counts matches across the whole event log, so two Beep entries give 2.
    return static_cast<int>(std::count(m_events.begin(), m_events.end(), event));
}

} // namespace pld::test
