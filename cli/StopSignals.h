#pragma once

#include <atomic>
#include <memory>

namespace pld {

class ProgressLine;

// Turns Ctrl+C (SIGINT) and SIGTERM, on Windows Ctrl+C and Ctrl+Break, into a request to stop a
// distribution: while an instance lives, each of them sets Flag() instead of ending the
// process, so that the run finishes the servers under way and writes its session record. The
// console is told that the run stops, once per request, from a thread of the instance's own
// (a signal handler may not write to a stream). One instance at a time; once it is gone, the
// requests end the process again, unless one of them stopped the run: then they are ignored to
// the process's end.
class StopSignals {
public:
    explicit StopSignals(ProgressLine& console);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    const std::atomic<bool>& Flag() const;

private:
    // The system's means of hearing the requests, which calls Tell for each.
    class Listener;

    // Says on the console that the run stops.
    void Tell();

    ProgressLine& m_console;
    int m_requests = 0;
    std::unique_ptr<Listener> m_listener;
};

} // namespace pld
