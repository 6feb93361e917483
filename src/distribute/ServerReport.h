#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "model/SessionSink.h"
#include "platform/Prompts.h"

namespace pld {

// What the work on one server tells the session sink and the user, kept in order until the
// run delivers it: servers worked on at once are then reported one after the other, in the
// group's order, exactly as a run that handles them one by one reports them. One thread
// reports at a time while the run's thread may deliver what has come so far. While the
// server's turn has come and the run's own thread works on it, the report passes everything
// on at once instead (Direct), as a run one by one does.
//
// Its prompts keep messages until delivery and answer OK at once; they take no question, as
// no answer can wait for the delivery (a question is a logic error). The wait cursor, the
// message pump and progress are the run's own and are left out.
class ServerReport : public SessionSink {
public:
    ServerReport();
    ServerReport(const ServerReport&) = delete;
    ServerReport& operator=(const ServerReport&) = delete;

    void AddLogLine(std::string_view text) override;
    void AddResultLine(std::string_view text) override;
    void SetStatusText(std::string_view text) override;
    void ShowNotice(std::string_view text) override;
    void ReportProgress(int done, int total, std::string_view server) override;

    Prompts& Messages() { return m_messages; }

    // Hands what was reported since the last delivery to the sink and the prompts, in order.
    void Deliver(SessionSink& sink, Prompts& prompts);
    // From now on passes what is reported on to these at once, after what was kept; null
    // keeps it again. Only for the thread that may call them.
    void Direct(SessionSink* sink, Prompts* prompts);
    // Forgets what has not been delivered.
    void Discard();

private:
    struct Entry {
        enum class Kind { Log, Result, Status, Notice, Progress, Message, Beep } kind = Kind::Log;
        std::string text; // the line, the status or notice, the server of a progress, the message
        int done = 0;
        int total = 0;
        PromptIcon icon = PromptIcon::None;
        PromptButtons buttons = PromptButtons::Ok;
        std::string caption;
    };

    class DeferredMessages : public Prompts {
    public:
        explicit DeferredMessages(ServerReport& report) : m_report(report) {}
        PromptAnswer Show(std::string_view text, PromptIcon icon, PromptButtons buttons,
                          std::string_view caption = {}) override;
        void WarningBeep() override;
        void BeginWaitCursor() override {}
        void EndWaitCursor() override {}
        void PumpOneMessage() override {}

    private:
        ServerReport& m_report;
    };

    static Entry Line(Entry::Kind kind, std::string_view text);
    void Add(Entry::Kind kind, std::string_view text);
    void Add(Entry entry);

    static void Pass(const Entry& entry, SessionSink& sink, Prompts& prompts);

    std::mutex m_mutex;
    std::vector<Entry> m_pending;
    SessionSink* m_directSink = nullptr;
    Prompts* m_directPrompts = nullptr;
    DeferredMessages m_messages;
};

} // namespace pld
