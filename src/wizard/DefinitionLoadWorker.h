#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "platform/Platform.h"
#include "platform/Prompts.h"
#include "sources/ServerDefinitionSources.h"

namespace pld {

// The prompts of the loads the wizard runs off the user-interface thread: everything goes to
// the program's prompts (which hand questions to that thread), and each log line read, which
// the core marks by letting one message through, is counted for the progress shown.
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

    int LinesRead() const { return m_nLinesRead.load(std::memory_order_relaxed); }
    void ResetCount() { m_nLinesRead.store(0, std::memory_order_relaxed); }

private:
    Prompts& m_inner;
    std::atomic<int> m_nLinesRead{0};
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
