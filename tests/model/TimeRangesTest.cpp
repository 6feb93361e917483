#include "model/TimeRanges.h"

#include <gtest/gtest.h>

namespace pld {
namespace {

TEST(TimeRangesTest, NormalisesOneField)
{
    struct Case {
        const char* text;
        const char* separator;
        std::optional<std::string> normalised;
    };
    const Case cases[] = {
        {"9-17", ":", "09:00-17:00"},
        {"8:30-12", ":", "08:30-12:00"},
        {"0-23:59", ":", "00:00-23:59"},
        {"9:05-9:06", ":", "09:05-09:06"},
        {" 9 - 17 ", ":", "09:00-17:00"}, // blanks before a number and after it are passed over
        {"9-+17", ":", "09:00-17:00"},
        {"9:-10", ":", "09:00-10:00"},     // no digits after the separator: minute 0
        {"9:30:15-10", ":", "09:30-10:00"}, // the minute is read up to its first non-digit
        {"8.30-12", ".", "08.30-12.00"},    // the user's own separator
        {"8:30-12", ".", "08.00-12.00"},    // with "." the ":" ends the hour: minute 0
        {"9h-17", ":", "09:00-17:00"},
        {"x-17", ":", "00:00-17:00"},       // no digits read as 0
        {"17-9", ":", std::nullopt},        // over midnight
        {"9-9", ":", std::nullopt},         // empty
        {"9:30-9:30", ":", std::nullopt},
        {"24-25", ":", std::nullopt},
        {"23-24", ":", std::nullopt},
        {"9:60-10", ":", std::nullopt},
        {"9-10:60", ":", std::nullopt},
        {"-1-10", ":", std::nullopt},       // empty start
        {"9--17", ":", std::nullopt},       // end -17
        {"9", ":", std::nullopt},
        {"-17", ":", std::nullopt},
        {"9-", ":", std::nullopt},
        {"-", ":", std::nullopt},
        {"", ":", std::nullopt},
        {"99999999999-1", ":", std::nullopt},
        {"0-99999999999", ":", std::nullopt},
        {"9:30-17", "", "0900-1700"},       // no separator set: each part is an hour
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormaliseTimeRange(c.text, c.separator), c.normalised) << '"' << c.text << "\" with \"" << c.separator << '"';
}

TEST(TimeRangesTest, SplitsTheStoredString)
{
    struct Case {
        const char* stored;
        TimeRangeFields fields;
    };
    const Case cases[] = {
        {"", {"", "", ""}},
        {"09:00-17:00", {"09:00-17:00", "", ""}},
        {"09:00-12:00;13:00-17:00", {"09:00-12:00", "13:00-17:00", ""}},
        {"01:00-02:00;03:00-04:00;05:00-06:00", {"01:00-02:00", "03:00-04:00", "05:00-06:00"}},
        // A fourth range has no field.
        {"01:00-02:00;03:00-04:00;05:00-06:00;07:00-08:00", {"01:00-02:00", "03:00-04:00", "05:00-06:00"}},
        // The first empty piece ends the splitting.
        {"09:00-10:00;;13:00-14:00", {"09:00-10:00", "", ""}},
        {";09:00-10:00", {"", "", ""}},
        {"09:00-10:00;", {"09:00-10:00", "", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitTimesAllowed(c.stored), c.fields) << '"' << c.stored << '"';
}

TEST(TimeRangesTest, JoinsTheFields)
{
    struct Case {
        TimeRangeFields fields;
        std::string text;
        int failedField;
    };
    const Case cases[] = {
        {{"", "", ""}, "", -1},
        {{"9-17", "", ""}, "09:00-17:00", -1},
        {{"9-12", "", "13-17"}, "09:00-12:00;13:00-17:00", -1},
        {{"", "", "13-17"}, "13:00-17:00", -1},
        {{"1-2", "3-4", "5:30-6"}, "01:00-02:00;03:00-04:00;05:30-06:00", -1},
        // Ranges may overlap or come in any order: each field is checked alone.
        {{"13-17", "9-14", ""}, "13:00-17:00;09:00-14:00", -1},
        {{"9-12", "17-9", "25-26"}, "", 1},
        {{"", "", "9"}, "", 2},
        {{"x", "17-9", ""}, "", 0},
    };
    for (const Case& c : cases) {
        const TimesAllowed joined = JoinTimeRanges(c.fields, ":");
        EXPECT_EQ(joined.text, c.text) << c.fields[0] << '|' << c.fields[1] << '|' << c.fields[2];
        EXPECT_EQ(joined.failedField, c.failedField) << c.fields[0] << '|' << c.fields[1] << '|' << c.fields[2];
    }
}

TEST(TimeRangesTest, WhatIsJoinedSplitsBackIntoTheFirstFields)
{
    const TimesAllowed joined = JoinTimeRanges({"8:30-12", "", "13-17:45"}, ":");
    EXPECT_EQ(SplitTimesAllowed(joined.text), (TimeRangeFields{"08:30-12:00", "13:00-17:45", ""}));
}

} // namespace
} // namespace pld
