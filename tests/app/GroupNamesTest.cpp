/*
 * Checks server group names against a list that holds a temporary group, "Sales" and a nameless
 * group, using two calls that must agree. CheckGroupName gives a verdict and shows nothing.
 * AcceptGroupName returns true only for an Accepted verdict, and otherwise shows at most one
 * exclamation message. The cases show that matching ignores case but compares whole names, and
 * that an empty name is refused without any message.
 */
#include "app/GroupNames.h"

#include <gtest/gtest.h>

#include "app/CServerGroupList.h"
#include "support/TestPlatform.h"

namespace pld {
namespace {

using test::PromptEvent;
using test::ShownMessage;

TEST(GroupNamesTest, TypedNamesAreCheckedInOrder)
{
    test::TestPlatform platform;
    CServerGroupList groups(platform.Get());
    groups.Add("<Temporary Group>");
    groups.Add("Sales");
    // Because "" is in the list yet the case "" gets Empty rather than InUse, emptiness is decided
    // before names in use.
    groups.Add(""); // a nameless group, as a damaged file may give

    const char* kControl = "A server group name cannot contain control characters, such as a line break or a tab.";
    struct Case {
        std::string name;
        GroupNameVerdict verdict;
        const char* message; // nullptr: none shown
    } cases[] = {
        {"Marketing", GroupNameVerdict::Accepted, nullptr},
        {std::string(64, 'M'), GroupNameVerdict::Accepted, nullptr},
        {"Sales2", GroupNameVerdict::Accepted, nullptr},
        {"", GroupNameVerdict::Empty, nullptr},
        {std::string(65, 'M'), GroupNameVerdict::TooLong, "A server group name can have at most 64 characters."},
        {"a,b", GroupNameVerdict::HasComma, "\",\" cannot be used in the server group name."},
        {"Sales,", GroupNameVerdict::HasComma, "\",\" cannot be used in the server group name."},
        {"A\nB", GroupNameVerdict::HasControl, kControl},
        {"Tab\t", GroupNameVerdict::HasControl, kControl},
        {"\x1B[2J", GroupNameVerdict::HasControl, kControl},
        {"Del\x7F", GroupNameVerdict::HasControl, kControl},
        {"C1 \x81", GroupNameVerdict::HasControl, kControl}, // a byte without a character of its own
        {"Caf\xE9 \x80", GroupNameVerdict::Accepted, nullptr},
        {"SALES", GroupNameVerdict::InUse, "The name \"SALES\" is already in use."},
        {"<temporary group>", GroupNameVerdict::InUse, "The name \"<temporary group>\" is already in use."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckGroupName(c.name, groups), c.verdict);

        // The prompt log grows over all cases, so each case is measured against the count taken
        // just before its own call.
        const size_t shown = platform.Prompts().Messages().size();
        EXPECT_EQ(AcceptGroupName(platform.Prompts(), c.name, groups), c.verdict == GroupNameVerdict::Accepted);
        if (c.message == nullptr) {
            EXPECT_EQ(platform.Prompts().Messages().size(), shown);
        } else {
            // ASSERT rather than EXPECT, so back() is never read when no message was added.
            ASSERT_EQ(platform.Prompts().Messages().size(), shown + 1);
            EXPECT_EQ(platform.Prompts().Messages().back(), ShownMessage(c.message, PromptIcon::Exclamation));
        }
    }
    // None of these refusals beeps.
    EXPECT_EQ(platform.Prompts().Count(PromptEvent::Beep), 0);
}

} // namespace
} // namespace pld
