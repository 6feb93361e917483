#pragma once

#include "app/CAssistantApp.h"
#include "platform/RegionalSettings.h"
#include "support/RecordingPrompts.h"
#include "support/TestPlatform.h"

namespace pld::test {

// Regional settings of a German user: day-month-year with ".", "," for decimals, "€".
RegionalSettings GermanSettings();

// The application object as the windows see it after start-up, over a test platform whose
// prompts are recorded: a user of the given regional settings (US English by default: "$",
// ".", ":" and month/day/year), source method 1 unless the test sets another.
class TestApp {
public:
    explicit TestApp(const RegionalSettings& settings = UsWindowsSettings());
    // Over a drive table, such as the one that makes a laid-down site drive F:.
    explicit TestApp(DriveTable drives, const RegionalSettings& settings = UsWindowsSettings());

    CAssistantApp& Get() { return m_app; }
    RecordingPrompts& Prompts() { return m_platform.Prompts(); }
    TestPlatform& Platform() { return m_platform; }

    // The US settings with the money and time items that start-up reads too.
    static RegionalSettings UsWindowsSettings();

private:
    TestPlatform m_platform;
    CAssistantApp m_app;
};

} // namespace pld::test
