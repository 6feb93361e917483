/*
 * Tests CDateFormat, which parses, formats, normalises and stores dates by a separator and an
 * order set through test::DateFormatWith. In the cases, order 0 reads month/day/year, 1 reads
 * day/month/year and 2 reads year/month/day. Also tests the day arithmetic: Julian day numbers,
 * seconds since 1980, DOS dates and the dates of files.
 */
#include "model/CDateFormat.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/FileSystem.h"
#include "support/DateFormats.h"
#include "support/System.h"

namespace pld {
namespace {

struct ParseCase {
    const char* text;
    const char* separator;
    int order;
    bool valid;
    // The parts are compared even when the date is invalid, since ParseDate fills in what it read.
    int year, month, day;
};

TEST(CDateFormat, ParsesByOrderCenturyAndRange)
{
    const CDateFormat format = test::DateFormatWith("/", "0");
    // Two-digit years up to 50 get 20, and from 51 they get 19. A valid date needs a year from
    // 1900, a month from 1 to 12 and a day from 1 to 31. A month given as text counts when it
    // appears, case-sensitively, within a month's short name; an unmatched text leaves month 0.
    const ParseCase cases[] = {
        {"2/30/1998", "/", 0, true, 1998, 2, 30}, // no check against the month's length
        {"2/3/50", "/", 0, true, 2050, 2, 3},
        {"2/3/51", "/", 0, true, 1951, 2, 3},
        {"2/3/00", "/", 0, true, 2000, 2, 3},
        {"2/3/5", "/", 0, false, 205, 2, 3}, // the century is put before the text: "205"
        {"2/3/099", "/", 0, false, 99, 2, 3}, // three digits get no century
        {"13/1/1998", "/", 0, false, 1998, 13, 1},
        {"1/2/1899", "/", 0, false, 1899, 1, 2},
        {"12/31/1900", "/", 0, true, 1900, 12, 31},
        {"1/32/1998", "/", 0, false, 1998, 1, 32},
        {"4.7.1998", ".", 1, true, 1998, 7, 4},
        {"1998-07-04", "-", 2, true, 1998, 7, 4},
        {"3.Mar.1998", ".", 1, true, 1998, 3, 3},
        {"3.March.1998", ".", 1, false, 1998, 0, 3}, // the full name is not in "Mar"
        {"3.ar.1998", ".", 1, true, 1998, 3, 3},     // a part of a name is enough
        {"3.mar.1998", ".", 1, false, 1998, 0, 3},   // case-sensitive
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        const ParsedDate date = format.ParseDate(c.text, c.separator, c.order);
        EXPECT_EQ(date.valid, c.valid);
        EXPECT_EQ(date.year, c.year);
        EXPECT_EQ(date.month, c.month);
        EXPECT_EQ(date.day, c.day);
    }
}

TEST(CDateFormat, FailsEarlyWithZerosWhenAPartIsMissing)
{
    const CDateFormat format = test::DateFormatWith("/", "0");
    // A missing part, too few separators or no separator at all gives up at once, leaving year,
    // month and day at zero.
    for (const char* text : {"/2/1998", "2//1998", "2/1998", "", "211998"}) {
        SCOPED_TRACE(text);
        const ParsedDate date = format.ParseDate(text);
        EXPECT_FALSE(date.valid);
        EXPECT_EQ(date.year + date.month + date.day, 0);
    }
}

TEST(CDateFormat, DefaultsToMemberSeparatorAndOrder)
{
    const CDateFormat format = test::DateFormatWith(".", "1");
    // With only the text given, the format's own separator and order apply, and "98" becomes 1998.
    const ParsedDate date = format.ParseDate("4.7.98");
    EXPECT_TRUE(date.valid);
    EXPECT_EQ(date.year, 1998);
    EXPECT_EQ(date.month, 7);
    EXPECT_EQ(date.day, 4);
}

TEST(CDateFormat, FormatsInMemberOrderWithPaddedMonthAndDay)
{
    // Month and day are padded to two digits and placed in the format's order.
    EXPECT_EQ(test::DateFormatWith("/", "0").FormatDate(1998, 7, 4), "07/04/1998");
    EXPECT_EQ(test::DateFormatWith(".", "1").FormatDate(1998, 7, 4), "04.07.1998");
    EXPECT_EQ(test::DateFormatWith("-", "2").FormatDate(1998, 12, 25), "1998-12-25");
    EXPECT_EQ(test::DateFormatWith("/", "0").FormatDate(5, 7, 4), "07/04/5"); // the year is not padded
}

TEST(CDateFormat, StoredFormIsMonthDayFourDigitYear)
{
    // Whatever the user's form, the stored form is month/day/four-digit year. An invalid date
    // stores as "".
    EXPECT_EQ(test::DateFormatWith(".", "1").ToStoredDate("4.7.98"), "07/04/1998");
    EXPECT_EQ(test::DateFormatWith("/", "0").ToStoredDate("2/3/50"), "02/03/2050");
    EXPECT_EQ(test::DateFormatWith("/", "0").ToStoredDate("13/3/50"), "");
}

TEST(CDateFormat, InitKeepsMembersForMissingSettings)
{
    CDateFormat format;
    // Empty settings leave the defaults: no separator, no pattern and order 0.
    format.Init(RegionalSettings {});
    EXPECT_EQ(format.GetSeparator(), "");
    EXPECT_EQ(format.GetShortDatePattern(), "");
    EXPECT_EQ(format.GetOrder(), 0);
    EXPECT_FALSE(format.ParseDate("1/2/1998").valid); // no separator to split on

    format.Init(test::UsSettings());
    RegionalSettings partial;
    partial.dateOrder = "2";
    // Settings given only in part change just the fields they carry, so the US separator and
    // pattern stay.
    format.Init(partial);
    EXPECT_EQ(format.GetSeparator(), "/");
    EXPECT_EQ(format.GetShortDatePattern(), "M/d/yy");
    EXPECT_EQ(format.GetOrder(), 2);
}

TEST(CDateFormat, NormalisesTypedDateFields)
{
    struct Case {
        const char* separator;
        const char* order;
        const char* typed;
        bool valid;
        const char* result;
    } cases[] = {
        {".", "1", "4-7-98", true, "04.07.1998"},
        {".", "1", "4/7/98", true, "04.07.1998"},
        {"/", "0", "7-4-1998", true, "07/04/1998"},
        {"/", "0", "-7-4", false, "-7-4"}, // a leading "-" is not a separator
        {"/", "0", "7/4", false, "7/4"},
        {".", "1", "31.12.2050", true, "31.12.2050"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const NormalisedDate date = test::DateFormatWith(c.separator, c.order).NormaliseDateField(c.typed);
        EXPECT_EQ(date.valid, c.valid);
        EXPECT_EQ(date.text, c.result);
    }
}

TEST(DayArithmetic, JulianDayNumbersAndSecondsSince1980)
{
    // The arguments run month, day, year.
    EXPECT_EQ(DayNumber(1, 1, 1980), 2444240);
    EXPECT_EQ(DayNumber(7, 4, 1998), 2450999);
    EXPECT_EQ(DayNumber(3, 1, 2000) - DayNumber(2, 28, 2000), 2); // a leap day between
    EXPECT_EQ(SecondsSince1980(1, 1, 1980), 0);
    EXPECT_EQ(SecondsSince1980(1, 2, 1980), 86400);
    EXPECT_EQ(SecondsSince1980(12, 31, 1979), -86400);
    // The expected value is the difference between the Unix times of 1 January 2038 and 1 January
    // 1980.
    EXPECT_EQ(SecondsSince1980(1, 1, 2038), 2145916800LL - 315532800LL);
}

TEST(DayArithmetic, DosDates)
{
    // A DOS date packs the year since 1980 in bits 9 to 15, the month in bits 5 to 8 and the day
    // in bits 0 to 4. So 18 gives 1998, and 0xffff gives year 127 + 1980 = 2107, month 15 and day
    // 31.
    EXPECT_EQ(DosDateText((18 << 9) | (7 << 5) | 4), "07/04/1998");
    EXPECT_EQ(DosDateText((0 << 9) | (1 << 5) | 1), "01/01/1980");
    EXPECT_EQ(DosDateText(0xffff), "15/31/2107"); // the fields are not checked
}

TEST(DayArithmetic, FileDateTextUsesTheRecordedTime)
{
    const std::string dir = testing::TempDir() + "/filedate";
    std::filesystem::create_directory(dir);
    const std::string file = dir + "/PROGRAM.EXE";
    std::ofstream(file) << "MZ";
    HostFileSystem files;

    struct Case {
        std::time_t when;
        const char* expected;
    } cases[] = {
        {899510400 + 23 * 3600 + 59 * 60, "07/04/1998"}, // 1998-07-04 23:59 UTC, whatever the zone
        {315532800, "01/01/1980"},
        {315532799, ""}, // before DOS dates begin
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        // SetLastWriteTime takes nanoseconds, hence the factor of 1'000'000'000 on the seconds.
        test::SetLastWriteTime(file, std::int64_t{c.when} * 1'000'000'000);
        EXPECT_EQ(FileDateText(files, file), c.expected);
    }
    // A missing file and a directory both give "".
    EXPECT_EQ(FileDateText(files, dir + "/MISSING.EXE"), "");
    EXPECT_EQ(FileDateText(files, dir), "");
}

} // namespace
} // namespace pld
