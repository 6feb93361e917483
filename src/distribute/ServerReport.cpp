/*
 * Turns each sink and prompt call into an Entry. Add keeps it in m_pending under the mutex, or,
 * once Direct has set a sink, passes it on straight away. Deliver replays what was kept, in order,
 * and Direct flushes it before switching over, so kept entries always precede direct ones.
 */
#include "distribute/ServerReport.h"

#include <stdexcept>
#include <utility>

namespace pld {

// m_messages holds a reference to this report, so the report must outlive anyone using Messages().
ServerReport::ServerReport() : m_messages(*this) {}

void ServerReport::AddLogLine(std::string_view text)
{
    Add(Entry::Kind::Log, text);
}

void ServerReport::AddResultLine(std::string_view text)
{
    Add(Entry::Kind::Result, text);
}

void ServerReport::SetStatusText(std::string_view text)
{
    Add(Entry::Kind::Status, text);
}

void ServerReport::ShowNotice(std::string_view text)
{
    Add(Entry::Kind::Notice, text);
}

void ServerReport::ReportProgress(int done, int total, std::string_view server)
{
    // The server name travels in the entry's text field.
    Entry entry = Line(Entry::Kind::Progress, server);
    entry.done = done;
    entry.total = total;
    Add(std::move(entry));
}

void ServerReport::Deliver(SessionSink& sink, Prompts& prompts)
{
    std::vector<Entry> entries;
    {
        const std::lock_guard lock(m_mutex);
        // Swapping keeps the lock short; entries added during the replay wait for the next
        // delivery.
        entries.swap(m_pending);
    }
    for (const Entry& entry : entries)
        Pass(entry, sink, prompts);
}

void ServerReport::Direct(SessionSink* sink, Prompts* prompts)
{
    // Flushed first so that nothing kept is overtaken by entries passed on directly.
    if (sink && prompts)
        Deliver(*sink, *prompts);
    const std::lock_guard lock(m_mutex);
    m_directSink = sink;
    m_directPrompts = prompts;
}

void ServerReport::Discard()
{
    const std::lock_guard lock(m_mutex);
    m_pending.clear();
}

void ServerReport::Pass(const Entry& entry, SessionSink& sink, Prompts& prompts)
{
    switch (entry.kind) {
    case Entry::Kind::Log: sink.AddLogLine(entry.text); break;
    case Entry::Kind::Result: sink.AddResultLine(entry.text); break;
    case Entry::Kind::Status: sink.SetStatusText(entry.text); break;
    case Entry::Kind::Notice: sink.ShowNotice(entry.text); break;
    case Entry::Kind::Progress: sink.ReportProgress(entry.done, entry.total, entry.text); break;
    case Entry::Kind::Message: prompts.Show(entry.text, entry.icon, entry.buttons, entry.caption); break;
    case Entry::Kind::Beep: prompts.WarningBeep(); break;
    }
}

ServerReport::Entry ServerReport::Line(Entry::Kind kind, std::string_view text)
{
    Entry entry;
    entry.kind = kind;
    entry.text = text;
    return entry;
}

void ServerReport::Add(Entry::Kind kind, std::string_view text)
{
    Add(Line(kind, text));
}

void ServerReport::Add(Entry entry)
{
    SessionSink* sink = nullptr;
    Prompts* prompts = nullptr;
    {
        // Both targets are read together under the lock so they stay a matching pair.
        const std::lock_guard lock(m_mutex);
        sink = m_directSink;
        prompts = m_directPrompts;
        if (!sink)
            m_pending.push_back(std::move(entry));
    }
    // Passed on outside the lock, so the sink and prompts are never called with the mutex held.
    if (sink)
        Pass(entry, *sink, *prompts);
}

PromptAnswer ServerReport::DeferredMessages::Show(std::string_view text, PromptIcon icon, PromptButtons buttons,
                                                  std::string_view caption)
{
    // A question's answer could not wait for delivery, so only OK messages are kept; the caller
    // gets OK at once.
    if (buttons != PromptButtons::Ok)
        throw std::logic_error("a question while a server is written: " + std::string(text));
    Entry entry = Line(Entry::Kind::Message, text);
    entry.icon = icon;
    entry.buttons = buttons;
    entry.caption = caption;
    m_report.Add(std::move(entry));
    return PromptAnswer::Ok;
}

void ServerReport::DeferredMessages::WarningBeep()
{
    m_report.Add(Entry::Kind::Beep, {});
}

} // namespace pld
