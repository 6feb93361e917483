// The recording prompts of the test support, which many tests take their answers from.
#include "support/RecordingPrompts.h"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace pld::test {
namespace {

using ::testing::ElementsAre;

TEST(RecordingPromptsTest, AnswersFromTheScriptThenWithTheDefault)
{
    RecordingPrompts prompts;
    // Queued answers are taken one per box, in queue order.
    prompts.QueueAnswers({PromptAnswer::No, PromptAnswer::Cancel});
    EXPECT_EQ(prompts.Show("Replace?", PromptIcon::Question, PromptButtons::YesNo), PromptAnswer::No);
    EXPECT_EQ(prompts.Show("Save?", PromptIcon::Question, PromptButtons::YesNoCancel, "Title"), PromptAnswer::Cancel);
    // Both queued answers were taken, so nothing is left over.
    EXPECT_EQ(prompts.UnusedAnswers(), 0u);
    // Out of script: the first button of each box.
    EXPECT_EQ(prompts.Show("Again?", PromptIcon::Question, PromptButtons::YesNo), PromptAnswer::Yes);
    // Tell shows only an OK button, so the first-button default gives Ok.
    EXPECT_EQ(prompts.Tell("Done.", PromptIcon::Information), PromptAnswer::Ok);
    // From here on, unscripted boxes get Cancel instead of their first button; OkCancel offers it,
    // so the next box accepts it.
    prompts.SetDefaultAnswer(PromptAnswer::Cancel);
    EXPECT_EQ(prompts.Show("Go on?", PromptIcon::Exclamation, PromptButtons::OkCancel), PromptAnswer::Cancel);

    // Every box is recorded, whether it was answered from the queue or by default; Tell passes no
    // buttons, so its record keeps the field's default.
    EXPECT_THAT(prompts.Messages(),
                ElementsAre(ShownMessage{"Replace?", PromptIcon::Question, PromptButtons::YesNo},
                            ShownMessage{"Save?", PromptIcon::Question, PromptButtons::YesNoCancel, "Title"},
                            ShownMessage{"Again?", PromptIcon::Question, PromptButtons::YesNo},
                            ShownMessage{"Done.", PromptIcon::Information},
                            ShownMessage{"Go on?", PromptIcon::Exclamation, PromptButtons::OkCancel}));
    // Texts gives just the message texts, in the order shown.
    EXPECT_THAT(prompts.Texts(), ElementsAre("Replace?", "Save?", "Again?", "Done.", "Go on?"));
}

TEST(RecordingPromptsTest, KeepsBeepsCursorAndPumpsInOrderWithTheMessages)
{
    RecordingPrompts prompts;
    prompts.WarningBeep();
    prompts.Tell("Invalid server.", PromptIcon::Exclamation);
    {
        // The wait cursor raises the depth when it is made and lowers it when it goes out of
        // scope, and both steps are recorded as events.
        const WaitCursor wait(prompts);
        EXPECT_EQ(prompts.WaitCursorDepth(), 1);
        prompts.PumpOneMessage();
        prompts.PumpOneMessage();
    }
    EXPECT_EQ(prompts.WaitCursorDepth(), 0);
    // Beeps, messages, cursor changes and pumps share one event list, so their order relative to
    // each other can be checked.
    EXPECT_THAT(prompts.Events(), ElementsAre(PromptEvent::Beep, PromptEvent::Message, PromptEvent::WaitCursorOn,
                                              PromptEvent::Pump, PromptEvent::Pump, PromptEvent::WaitCursorOff));
    EXPECT_EQ(prompts.Count(PromptEvent::Pump), 2);
    EXPECT_EQ(prompts.Count(PromptEvent::Beep), 1);
}

TEST(RecordingPromptsTest, ImpossibleScriptsFailTheTest)
{
    RecordingPrompts prompts;
    prompts.QueueAnswers({PromptAnswer::Yes});
    // A queued Yes cannot answer an OK-only box; the test fails without stopping, with a message
    // naming the missing button.
    EXPECT_NONFATAL_FAILURE(prompts.Tell("Only OK here.", PromptIcon::Exclamation), "not a button");
    prompts.SetDefaultAnswer(PromptAnswer::Cancel);
    // The default answer is checked against the box's buttons as well, and YesNo has no Cancel.
    EXPECT_NONFATAL_FAILURE(prompts.Show("Yes or no?", PromptIcon::Question, PromptButtons::YesNo), "not a button");
    // Ending the wait cursor at depth 0 is recorded as a failure.
    EXPECT_NONFATAL_FAILURE(prompts.EndWaitCursor(), "without being begun");
}

} // namespace
} // namespace pld::test
