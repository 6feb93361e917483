/*
 * Tests the checks behind the search criteria fields: directory paths, file names, size ranges and
 * date ranges, the seconds of a stored date, and operator letters. The path and date checks also
 * return the text the field shows afterwards, which may be rewritten into a fuller form or left as
 * typed.
 */
#include "model/CriteriaChecks.h"

#include <gtest/gtest.h>

#include <string>

#include "model/CDateFormat.h"
#include "support/DateFormats.h"

namespace pld {
namespace {

struct PathCase {
    std::string path;
    bool valid;
    std::string shown; // the field's text afterwards
};

TEST(CriteriaChecks, DirectoryPaths)
{
    // These are the longest accepted paths. "C:\" plus 64 characters makes 67, and "\\SERVER\" (9
    // characters) plus 117 makes 126.
    const std::string local67 = "C:\\" + std::string(64, 'A');
    const std::string network126 = "\\\\SERVER\\" + std::string(117, 'B');
    // An empty path passes. A bare drive is shown with a backslash added, even when its letter is
    // invalid ("1:"). After a folder's first dot, at most three characters may follow. Leading or
    // trailing dots, "." and ".." folders, colons after the drive and the characters < > " | [ ] ;
    // = , all fail, while spaces pass.
    const PathCase cases[] = {
        {"", true, ""},
        {"C:", true, "C:\\"},
        {"z:", true, "z:\\"},
        {"C:\\", true, "C:\\"},
        {"C:\\APPS", true, "C:\\APPS"},
        {"C:DIR", false, "C:DIR"},
        {"1:\\DIR", false, "1:\\DIR"},
        {"1:", false, "1:\\"},
        {"CD\\DIR", false, "CD\\DIR"},       // first backslash at 2 without a drive
        {"\\\\SERVER\\SHARE", true, "\\\\SERVER\\SHARE"},
        {"\\\\SERVER\\\\SHARE", true, "\\\\SERVER\\\\SHARE"}, // only the first pair is looked at
        {"C:\\\\DIR", false, "C:\\\\DIR"},
        {"\\\\\\\\X", false, "\\\\\\\\X"},
        {"\\\\\\X", false, "\\\\\\X"},
        {"\\APPS", true, "\\APPS"},
        {"APPS\\\\WORD", false, "APPS\\\\WORD"}, // a double backslash after a first folder
        {"C:\\APPS:", false, "C:\\APPS:"},
        {"C:\\A:B", false, "C:\\A:B"},
        {"\\\\SERVER\\C:\\X", false, "\\\\SERVER\\C:\\X"},
        {"C:\\APPS\\WORD.DIR", true, "C:\\APPS\\WORD.DIR"},
        {"C:\\APPS\\WORD.D\\X", true, "C:\\APPS\\WORD.D\\X"},
        {"C:\\APPS\\WORD.DIR\\X", true, "C:\\APPS\\WORD.DIR\\X"},
        {"C:\\APPS\\WORDS.LONG\\X", false, "C:\\APPS\\WORDS.LONG\\X"},
        {"C:\\APPS\\WORD.LONG", false, "C:\\APPS\\WORD.LONG"},
        {"C:\\A.B\\C.LONGER", true, "C:\\A.B\\C.LONGER"}, // only the first dot is measured
        {"C:\\APPS\\.\\X", false, "C:\\APPS\\.\\X"},
        {"C:\\APPS..\\X", false, "C:\\APPS..\\X"},
        {"C:\\APPS.", false, "C:\\APPS."},
        {"C:\\APPS.\\X", false, "C:\\APPS.\\X"},
        {".APPS", false, ".APPS"},
        {local67, true, local67},
        {local67 + "A", false, local67 + "A"},
        {network126, true, network126},
        {network126 + "B", false, network126 + "B"},
        {"C:\\A<B", false, "C:\\A<B"},
        {"C:\\A>B", false, "C:\\A>B"},
        {"C:\\A\"B", false, "C:\\A\"B"},
        {"C:\\A|B", false, "C:\\A|B"},
        {"C:\\A[B", false, "C:\\A[B"},
        {"C:\\A]B", false, "C:\\A]B"},
        {"C:\\A;B", false, "C:\\A;B"},
        {"C:\\A=B", false, "C:\\A=B"},
        {"C:\\A,B", false, "C:\\A,B"},
        {"C:\\MY APPS", true, "C:\\MY APPS"},
    };
    // Guards the lengths that the limit cases depend on.
    ASSERT_EQ(local67.size(), 67u);
    ASSERT_EQ(network126.size(), 126u);
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.path);
        const PathCheckResult result = CheckDirectoryPath(c.path);
        EXPECT_EQ(result.valid, c.valid);
        EXPECT_EQ(result.text, c.shown);
    }
}

struct NameCase {
    const char* name;
    FileNameResult result;
};

TEST(CriteriaChecks, FileNames)
{
    // An empty name passes. The extension must be EXE, COM, DLL, VBX or OCX in upper case, and it
    // is checked before the format. Spaces, paths, wildcards, quotes and leading dots fail, while
    // "_", "-", "~" and digits pass.
    const NameCase cases[] = {
        {"", FileNameResult::Valid},
        {"EDITOR.EXE", FileNameResult::Valid},
        {"E.COM", FileNameResult::Valid},
        {"LIB.DLL", FileNameResult::Valid},
        {"GRID.VBX", FileNameResult::Valid},
        {"GRID.OCX", FileNameResult::Valid},
        {"A.B.EXE", FileNameResult::Valid}, // the extension follows the last dot
        {"EDITOR", FileNameResult::ExtensionInvalid},
        {"EXE", FileNameResult::ExtensionInvalid}, // no dot: no extension, whatever it spells
        {"EDITOR.", FileNameResult::ExtensionInvalid},
        {"EDITOR.TXT", FileNameResult::ExtensionInvalid},
        {"EDITOR.exe", FileNameResult::ExtensionInvalid}, // the field gives upper case only
        {"EDITOR.EXEC", FileNameResult::ExtensionInvalid},
        {".EXE", FileNameResult::FormatInvalid},
        {".", FileNameResult::FormatInvalid},
        {"MY FILE.EXE", FileNameResult::FormatInvalid},
        {"MY FILE.TXT", FileNameResult::ExtensionInvalid}, // the extension is looked at first
        {"A<.EXE", FileNameResult::FormatInvalid},
        {"A>.EXE", FileNameResult::FormatInvalid},
        {"A\".EXE", FileNameResult::FormatInvalid},
        {"A|.EXE", FileNameResult::FormatInvalid},
        {"A[.EXE", FileNameResult::FormatInvalid},
        {"A].EXE", FileNameResult::FormatInvalid},
        {"A;.EXE", FileNameResult::FormatInvalid},
        {"A=.EXE", FileNameResult::FormatInvalid},
        {"A,.EXE", FileNameResult::FormatInvalid},
        {"A/.EXE", FileNameResult::FormatInvalid},
        {"C:\\A.EXE", FileNameResult::FormatInvalid},
        {"A*.EXE", FileNameResult::FormatInvalid},
        {"A?.EXE", FileNameResult::FormatInvalid},
        {"A'.EXE", FileNameResult::FormatInvalid},
        {"A_B-C~1.EXE", FileNameResult::Valid},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckFileName(c.name), c.result);
    }
}

struct SizeCase {
    CriteriaOperator op;
    const char* low;
    const char* high;
    bool valid;
};

TEST(CriteriaChecks, FileSizesAreComparedForBetweenOnly)
{
    // Only Between compares the values, and the pair must rise strictly: equal values fail, as do
    // two empty fields, while an empty low below "1" passes. The other operators pass whatever the
    // fields hold.
    const SizeCase cases[] = {
        {CriteriaOperator::Between, "100", "100", false},
        {CriteriaOperator::Between, "99", "100", true},
        {CriteriaOperator::Between, "101", "100", false},
        {CriteriaOperator::Between, "", "", false},
        {CriteriaOperator::Between, "", "1", true},
        {CriteriaOperator::Between, "999999998", "999999999", true},
        {CriteriaOperator::EqualTo, "", "", true},
        {CriteriaOperator::LessThan, "5", "1", true},
        {CriteriaOperator::GreaterThan, "", "", true},
        {CriteriaOperator::All, "9", "1", true},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::string(c.low) + " / " + c.high);
        EXPECT_EQ(CheckFileSize(c.op, c.low, c.high), c.valid);
    }
}

struct DateCase {
    CriteriaOperator op;
    const char* low;
    const char* high;
    DateField failed;
    const char* shownLow;
    const char* shownHigh;
};

// Compares which field failed and the texts both fields show after the check.
void ExpectDates(const CDateFormat& format, const DateCase& c)
{
    SCOPED_TRACE(std::string(c.low) + " / " + c.high);
    const DateCheckResult result = CheckFileDate(format, c.op, c.low, c.high);
    EXPECT_EQ(result.failed, c.failed);
    EXPECT_EQ(result.low, c.shownLow);
    EXPECT_EQ(result.high, c.shownHigh);
}

TEST(CriteriaChecks, FileDatesMonthDayYearWithSlash)
{
    const CDateFormat format = test::DateFormatWith("/", "0");
    // All checks nothing. EqualTo, LessThan and GreaterThan check only the low field, leaving the
    // high one as typed even when it is junk. A valid date is rewritten in the user's form.
    // Between needs a strictly later high date, so the same day written two ways fails on High.
    // When the low date fails, the high one is not rewritten.
    const DateCase cases[] = {
        {CriteriaOperator::All, "rubbish", "", DateField::None, "rubbish", ""},
        {CriteriaOperator::EqualTo, "1-2-98", "", DateField::None, "01/02/1998", ""},
        {CriteriaOperator::EqualTo, "1/2/98", "junk", DateField::None, "01/02/1998", "junk"},
        {CriteriaOperator::LessThan, "", "", DateField::Low, "", ""},
        {CriteriaOperator::GreaterThan, "13/1/98", "", DateField::Low, "13/1/98", ""},
        {CriteriaOperator::GreaterThan, "1.2.98", "", DateField::Low, "1.2.98", ""},
        {CriteriaOperator::Between, "1/2/98", "1/3/98", DateField::None, "01/02/1998", "01/03/1998"},
        {CriteriaOperator::Between, "1/2/98", "1/2/1998", DateField::High, "01/02/1998", "01/02/1998"},
        {CriteriaOperator::Between, "1/3/98", "1/2/98", DateField::High, "01/03/1998", "01/02/1998"},
        {CriteriaOperator::Between, "x", "1/2/98", DateField::Low, "x", "1/2/98"},
        {CriteriaOperator::Between, "1/2/98", "", DateField::High, "01/02/1998", ""},
        // Consecutive days, whatever the clocks do in between.
        {CriteriaOperator::Between, "3/30/2024", "3/31/2024", DateField::None, "03/30/2024", "03/31/2024"},
        {CriteriaOperator::Between, "12/31/1899", "1/1/1900", DateField::Low, "12/31/1899", "1/1/1900"},
        {CriteriaOperator::Between, "12/31/1969", "1/1/1970", DateField::None, "12/31/1969", "01/01/1970"},
    };
    for (const DateCase& c : cases)
        ExpectDates(format, c);
}

TEST(CriteriaChecks, FileDatesDayMonthYearWithDot)
{
    const CDateFormat format = test::DateFormatWith(".", "1");
    // Between compares dates, not texts: "2.1.98" (2 January) comes before "1.2.98" (1 February).
    // A month name is rewritten as a number.
    const DateCase cases[] = {
        {CriteriaOperator::EqualTo, "1-2-98", "", DateField::None, "01.02.1998", ""},
        {CriteriaOperator::EqualTo, "1/2/98", "", DateField::None, "01.02.1998", ""},
        {CriteriaOperator::EqualTo, "31.12.2050", "", DateField::None, "31.12.2050", ""},
        {CriteriaOperator::EqualTo, "3.Mar.98", "", DateField::None, "03.03.1998", ""},
        {CriteriaOperator::LessThan, "2.13.98", "", DateField::Low, "2.13.98", ""},
        {CriteriaOperator::Between, "2.1.98", "1.2.98", DateField::None, "02.01.1998", "01.02.1998"},
        {CriteriaOperator::Between, "1.2.98", "2.1.98", DateField::High, "01.02.1998", "02.01.1998"},
        {CriteriaOperator::Between, "1.2.98", "1.2.98", DateField::High, "01.02.1998", "01.02.1998"},
    };
    for (const DateCase& c : cases)
        ExpectDates(format, c);
}

TEST(CriteriaChecks, SecondsOfAStoredDate)
{
    // The user's own form does not matter: stored dates are month/day/year.
    const CDateFormat format = test::DateFormatWith(".", "1");
    // The result is whole seconds since 1 January 1980 as decimal text, negative before it. An
    // empty or invalid date gives "".
    EXPECT_EQ(StoredDateSeconds(format, "01/01/1980"), "0");
    EXPECT_EQ(StoredDateSeconds(format, "01/02/1980"), "86400");
    EXPECT_EQ(StoredDateSeconds(format, "01/02/1998"), std::to_string(SecondsSince1980(1, 2, 1998)));
    EXPECT_EQ(StoredDateSeconds(format, "12/31/1979"), "-86400");
    EXPECT_EQ(StoredDateSeconds(format, ""), "");
    EXPECT_EQ(StoredDateSeconds(format, "13/01/1998"), "");
}

TEST(CriteriaChecks, OperatorLetters)
{
    // Only these single upper-case letters are recognised. For any other text the function returns
    // false and leaves op as it was.
    const std::pair<const char*, CriteriaOperator> letters[] = {
        {"A", CriteriaOperator::All},        {"E", CriteriaOperator::EqualTo},
        {"L", CriteriaOperator::LessThan},   {"G", CriteriaOperator::GreaterThan},
        {"B", CriteriaOperator::Between},
    };
    for (const auto& [letter, expected] : letters) {
        CriteriaOperator op = CriteriaOperator::All;
        EXPECT_TRUE(OperatorFromLetter(letter, op)) << letter;
        EXPECT_EQ(op, expected) << letter;
    }
    CriteriaOperator op = CriteriaOperator::Between;
    for (const char* other : {"", "a", "X", "AB"}) {
        EXPECT_FALSE(OperatorFromLetter(other, op)) << other;
        EXPECT_EQ(op, CriteriaOperator::Between) << other;
    }
}

} // namespace
} // namespace pld
