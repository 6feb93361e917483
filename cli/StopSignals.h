#pragma once

#include <atomic>
#include <csignal>
#include <thread>

namespace pld {

class ProgressLine;

// Turns Ctrl+C (SIGINT) and SIGTERM into a request to stop a distribution: while an instance
// lives, each of those signals sets Flag() instead of ending the process, so that the run
// finishes the servers under way and writes its session record. A thread of the instance's
// own says on the console that the run stops, once per signal, since a signal handler may
// not write to a stream. One instance at a time; once it is gone, the signals end the process
// again, unless one of them stopped the run: then they are ignored to the process's end.
class StopSignals {
public:
    explicit StopSignals(ProgressLine& console);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    const std::atomic<bool>& Flag() const;

private:
    void Watch();

    ProgressLine& m_console;
    int m_wake[2] = {-1, -1}; // the handler writes a byte per signal, the watcher reads it
    struct sigaction m_previousInterrupt {};
    struct sigaction m_previousTerminate {};
    std::thread m_watcher;
};

} // namespace pld
