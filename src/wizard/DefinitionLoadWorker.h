#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "platform/Platform.h"
#include "platform/Prompts.h"
#include "sources/ServerDefinitionSources.h"

namespace pld {

// The prompts of the loads the wizard runs off the user-interface thread: everything goes to
// the program's prompts (which hand questions to that thread); each log line read, which the
// core marks by letting one message through, is counted, and the progress the core tells is
// kept, for the window to show.
class CountingPrompts : public Prompts {
public:
    explicit CountingPrompts(Prompts& inner) : m_inner(inner) {}

    PromptAnswer Show(std::string_view text, PromptIcon icon, PromptButtons buttons,
                      std::string_view caption = {}) override
    {
        return m_inner.Show(text, icon, buttons, caption);
    }
    void WarningBeep() override { m_inner.WarningBeep(); }
    void BeginWaitCursor() override { m_inner.BeginWaitCursor(); }
    void EndWaitCursor() override { m_inner.EndWaitCursor(); }
    void PumpOneMessage() override
    {
        m_nLinesRead.fetch_add(1, std::memory_order_relaxed);
        m_inner.PumpOneMessage();
    }
    void ShowProgress(std::uint64_t done, std::uint64_t total) override
    {
        {
            const std::lock_guard<std::mutex> lock(m_progressMutex);
            m_progress = {done, total};
        }
        m_inner.ShowProgress(done, total);
    }

    int LinesRead() const { return m_nLinesRead.load(std::memory_order_relaxed); }
    struct Progress {
        std::uint64_t done = 0;
        std::uint64_t total = 0; // 0 while nothing is known of it
    };
    Progress LastProgress() const
    {
        const std::lock_guard<std::mutex> lock(m_progressMutex);
        return m_progress;
    }
    // A load begins: no lines read, nothing known of its progress.
    void ResetCount()
    {
        m_nLinesRead.store(0, std::memory_order_relaxed);
        const std::lock_guard<std::mutex> lock(m_progressMutex);
        m_progress = {};
    }

private:
    Prompts& m_inner;
    std::atomic<int> m_nLinesRead{0};
    mutable std::mutex m_progressMutex;
    Progress m_progress;
};

namespace detail {
// Built before the sources that keep a reference to its platform.
struct CountingPlatform {
    explicit CountingPlatform(Platform& platform)
        : m_countingPrompts(platform.prompts),
          m_countedPlatform{platform.files, platform.paths, platform.serverFiles, platform.profile,
                     m_countingPrompts,      platform.clock, platform.random}
    {
    }
    CountingPrompts m_countingPrompts;
    Platform m_countedPlatform;
};
} // namespace detail

// The predefined table and the auto-discovery logs, as the command-line tool loads them, with
// the lines read counted. The collection owns it, so the counter lives as long as the cache.
class WizardDefinitionSources : private detail::CountingPlatform, public ServerDefinitionSources {
public:
    WizardDefinitionSources(Platform& platform, const CDateFormat& dateFormat, std::string homeConfigPath)
        : detail::CountingPlatform(platform),
          ServerDefinitionSources(m_countedPlatform, dateFormat, std::move(homeConfigPath))
    {
    }

    CountingPrompts& Counter() { return m_countingPrompts; }
};

// Runs `work` on a worker thread while the calling (user-interface) thread keeps handling its
// events, calling `tick` every `tickMs` milliseconds meanwhile; returns when the work is done
// and passes on what it threw.
void RunOffInterfaceThread(const std::function<void()>& work, const std::function<void()>& tick, int tickMs = 50);

} // namespace pld
