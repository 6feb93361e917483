/*
 * Tests the path for adding a program by browsing. ReadVersionInfo is run over prebuilt
 * executables and installed MinGW DLLs. BuildProgramRecord turns a file reached through a drive
 * table into a definition's file, path, code, version, size and date fields. BrowseForProgram
 * builds such a record, names it and adds it selected. The fixture maps drive C: to a temporary
 * folder and writes files with chosen bytes and last-write times, building program images with
 * version resources when needed.
 */
#include "sources/BrowseForProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <filesystem>
#include <string>

#include "model/CAppDefList.h"
#include "model/CDateFormat.h"
#include "support/PeWriter.h"
#include "support/System.h"
#include "support/TempDir.h"
#include "support/TestPlatform.h"

namespace pld {
namespace {

const std::string kPeData = PLDADD_TEST_DATA "/pe/";

// --- ReadVersionInfo over real executables.

TEST(ReadVersionInfoTest, TakesTheStringTableOfTheFirstTranslation)
{
    // Strings come from the first translation listed: multilang.exe lists 0x0407 first, so that
    // table and its language name are the ones read.
    const auto testver = ReadVersionInfo(kPeData + "testver.exe");
    ASSERT_TRUE(testver);
    EXPECT_EQ(testver->language, 0x0409);
    EXPECT_EQ(testver->productVersion, "5.6.7-beta");
    EXPECT_EQ(testver->productName, "Oracle Test Product");
    EXPECT_EQ(testver->companyName, "Oracle Test Company");
    EXPECT_EQ(testver->languageName, "English (United States)");

    const auto multilang = ReadVersionInfo(kPeData + "multilang.exe");
    ASSERT_TRUE(multilang);
    EXPECT_EQ(multilang->language, 0x0407);
    EXPECT_EQ(multilang->productVersion, "2.0");
    // The literal is split so that the \xfc escape ends there; otherwise the f that follows,
    // itself a hex digit, would become part of the escape.
    EXPECT_EQ(multilang->productName, "Pr\xfc" "fprogramm");
    EXPECT_EQ(multilang->companyName, "Beispiel GmbH");
    EXPECT_EQ(multilang->languageName, "German (Germany)");
}

TEST(ReadVersionInfoTest, AValueTheTableLacksIsEmpty)
{
    // A value missing from the string table reads as empty rather than failing the read.
    const auto zlib = ReadVersionInfo("/usr/x86_64-w64-mingw32/lib/zlib1.dll");
    ASSERT_TRUE(zlib) << "run scripts/setup";
    EXPECT_EQ(zlib->productVersion, "1.2.13");
    EXPECT_EQ(zlib->productName, "zlib");
    EXPECT_EQ(zlib->companyName, "");

    const auto pthread = ReadVersionInfo("/usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll");
    ASSERT_TRUE(pthread) << "run scripts/setup";
    EXPECT_EQ(pthread->productVersion, "1, 0, 0, 0");
    EXPECT_EQ(pthread->productName, "");
    EXPECT_EQ(pthread->companyName, "MingW-W64 Project. All rights reserved.");
    EXPECT_EQ(pthread->languageName, "English (United States)");
}

// --- Records of browsed program files, on drive C: of a temporary folder.

class BrowseForProgramTest : public testing::Test {
protected:
    static DriveTable Drives(const std::filesystem::path& root)
    {
        DriveTable drives;
        drives.Map('C', root);
        return drives;
    }

    // Lays down a file below drive C: with this last-write time.
    void WriteFile(std::string_view relative, const std::string& bytes,
                   std::chrono::sys_seconds written = std::chrono::sys_days{std::chrono::July / 4 / 1998} + std::chrono::hours{12})
    {
        // The last-write time is set after writing so that each test controls the date fields; by
        // default it is noon UTC.
        const auto path = m_dir.Write(relative, bytes);
        std::filesystem::last_write_time(path, std::chrono::file_clock::from_sys(written));
    }

    static std::string ProgramWith(const std::vector<test::StringTable>& tables,
                                   const std::vector<std::pair<std::uint16_t, std::uint16_t>>& translations)
    {
        // Encodes the version tree and wraps it in a PE image. Translations are language and code
        // page pairs and need not match the tables.
        return test::BuildPeImage(test::EncodeVersionNode(test::VersionInfoNode(tables, translations))).bytes;
    }

    std::unique_ptr<CAppDef> Build(std::string_view path) { return BuildProgramRecord(m_platform.Get(), m_list, path); }

    test::TempDir m_dir;
    test::TestPlatform m_platform{Drives(m_dir.Path())};
    CDateFormat m_dateFormat;
    CAppDefList m_list{m_platform.Get(), m_dateFormat};
};

TEST_F(BrowseForProgramTest, ProgramWithVersionResourceFillsFileVersionSizeAndDateFields)
{
    // Of the two tables, the first translation, 0x0409, picks the one read; the language code is
    // stored as four hex digits.
    const std::string program = ProgramWith(
        {{"040904e4", {{"ProductName", u"Editor"}, {"CompanyName", u"Sample Co."}, {"ProductVersion", u"4.0"}}},
         {"040704e4", {{"ProductName", u"Bearbeiter"}}}},
        {{0x0409, 1252}, {0x0407, 1252}});
    WriteFile("APPS/EDIT/EDITOR.EXE", program);

    const auto record = Build("C:\\APPS\\EDIT\\EDITOR.EXE");
    EXPECT_EQ(record->m_strFileName, "EDITOR.EXE");
    EXPECT_EQ(record->m_strPath, "C:\\APPS\\EDIT");
    EXPECT_EQ(record->m_strCode, "EDITOR");
    EXPECT_EQ(record->m_strVerProduct, "Editor");
    EXPECT_EQ(record->m_strVerCompany, "Sample Co.");
    EXPECT_EQ(record->m_strVerVersion, "4.0");
    EXPECT_EQ(record->m_strVerLanguage, "English (United States)");
    EXPECT_EQ(record->m_strVerLangCode, "0409");
    EXPECT_EQ(record->m_bUseVersionBlock, 1);
    EXPECT_EQ(record->m_strSizeOp, "E");
    EXPECT_EQ(record->m_strSizeLow, std::to_string(program.size()));
    // The file was written at noon, but the seconds, 583977600, mark midnight: 6759 days from the
    // start of 1980 times 86400.
    EXPECT_EQ(record->m_strDateOp, "E");
    EXPECT_EQ(record->m_strDateLow, "07/04/1998");
    EXPECT_EQ(record->m_strDateLowSecs, "583977600");
    // Nothing else is touched: the name comes from the user, selection when it is added.
    EXPECT_EQ(record->m_strName, "");
    EXPECT_EQ(record->m_bSelected, 0);
    EXPECT_EQ(record->m_bGenericCriteria, 1);
    EXPECT_EQ(record->m_strSizeHigh, "");
    EXPECT_EQ(record->m_strDateHigh, "");
}

TEST_F(BrowseForProgramTest, CodeIsTheFileNameUpToItsFirstDot)
{
    // The code is everything before the first dot, with case kept. A name without a dot, or one
    // starting with a dot, gives an empty code.
    const struct {
        const char* fileName;
        const char* code;
    } cases[] = {
        {"setup.exe", "setup"}, {"archive.tar.gz", "archive"}, {".profile", ""}, {"README", ""}, {"a.", "a"},
    };
    for (const auto& c : cases) {
        // Windows strips a trailing dot, so the file written and the name given would no longer
        // agree.
        if (test::OnWindows() && std::string_view(c.fileName).ends_with('.')) {
            test::SkipCase("a name ending in a dot, which Windows drops from names");
            continue;
        }
        WriteFile(std::string("TOOLS/") + c.fileName, "not a program");
        const auto record = Build(std::string("C:\\TOOLS\\") + c.fileName);
        EXPECT_EQ(record->m_strFileName, c.fileName);
        EXPECT_EQ(record->m_strCode, c.code) << c.fileName;
    }
}

TEST_F(BrowseForProgramTest, FileNameIsTheOneTheFileSystemHasAndTheDirectoryTheOneGiven)
{
    // The file is asked for in a different letter case: the file name and code follow the name on
    // disk, while the directory keeps the caller's text.
    WriteFile("Apps/Edit/Editor.Exe", "MZ");
    const auto record = Build("c:\\APPS\\edit\\EDITOR.EXE");
    EXPECT_EQ(record->m_strFileName, "Editor.Exe");
    EXPECT_EQ(record->m_strPath, "c:\\APPS\\edit");
    EXPECT_EQ(record->m_strCode, "Editor");
}

TEST_F(BrowseForProgramTest, AHostPathAsTheCommandLineMayGiveOneIsKeptAsGiven)
{
    PLD_SKIP_ON_WINDOWS("a Windows host path starts with a drive, which the test's drive table maps elsewhere");
    WriteFile("Apps/Edit/Editor.Exe", "MZ");
    const auto host = Build((m_dir.Path() / "Apps/Edit/Editor.Exe").string());
    EXPECT_EQ(host->m_strFileName, "Editor.Exe");
    EXPECT_EQ(host->m_strPath, (m_dir.Path() / "Apps/Edit").string());
}

TEST_F(BrowseForProgramTest, ProgramWithoutUsableVersionResourceKeepsTheVersionBlockOff)
{
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"no version resource", test::BuildPeImage(std::nullopt).bytes},
        {"not a program", "plain text"},
        {"no translation", ProgramWith({{"040904e4", {{"ProductName", u"Editor"}}}}, {})},
    };
    for (const auto& c : cases) {
        WriteFile("APPS/PLAIN.EXE", c.bytes);
        const auto record = Build("C:\\APPS\\PLAIN.EXE");
        // 0000 stands where no translation gives a language.
        EXPECT_EQ(record->m_strVerLangCode, "0000") << c.what;
        EXPECT_EQ(record->m_bUseVersionBlock, 0) << c.what;
        EXPECT_EQ(record->m_strVerProduct, "") << c.what;
        EXPECT_EQ(record->m_strVerLanguage, "") << c.what;
        EXPECT_EQ(record->m_strFileName, "PLAIN.EXE") << c.what;
        EXPECT_EQ(record->m_strSizeLow, std::to_string(c.bytes.size())) << c.what;
        EXPECT_EQ(record->m_strDateOp, "E") << c.what;
    }
}

TEST_F(BrowseForProgramTest, VersionBlockIsUsedOnlyWhenOneOfItsTextsIsThere)
{
    // A translation into a language without a name, to a table that lacks the strings.
    WriteFile("APPS/BARE.EXE", ProgramWith({{"03ff04b0", {{"FileVersion", u"1.0"}}}}, {{0x03ff, 1200}}));
    // The language 03ff gives a code, but no product, company or version text is found, so the
    // block stays off.
    const auto bare = Build("C:\\APPS\\BARE.EXE");
    EXPECT_EQ(bare->m_strVerLangCode, "03ff");
    EXPECT_EQ(bare->m_bUseVersionBlock, 0);

    // One of the three texts on its own is enough to turn the block on.
    WriteFile("APPS/COMPANY.EXE", ProgramWith({{"03ff04b0", {{"CompanyName", u"Only a company"}}}}, {{0x03ff, 1200}}));
    const auto company = Build("C:\\APPS\\COMPANY.EXE");
    EXPECT_EQ(company->m_strVerCompany, "Only a company");
    EXPECT_EQ(company->m_bUseVersionBlock, 1);
}

TEST_F(BrowseForProgramTest, LongVersionTextsAreCutToTheirFields)
{
    // Each text is 100 characters long; product and company keep 63 of them and the version keeps
    // 35.
    const std::u16string longText(100, u'x');
    WriteFile("APPS/LONG.EXE",
              ProgramWith({{"040904e4", {{"ProductName", longText}, {"CompanyName", longText}, {"ProductVersion", longText}}}},
                          {{0x0409, 1252}}));
    const auto record = Build("C:\\APPS\\LONG.EXE");
    EXPECT_EQ(record->m_strVerProduct, std::string(63, 'x'));
    EXPECT_EQ(record->m_strVerCompany, std::string(63, 'x'));
    EXPECT_EQ(record->m_strVerVersion, std::string(35, 'x'));
}

TEST_F(BrowseForProgramTest, FileThatIsGoneLeavesFileSizeAndDateFieldsEmpty)
{
    // A missing file and an empty path both leave every file-derived field empty and both ops at
    // A.
    for (const char* path : {"C:\\APPS\\GONE.EXE", ""}) {
        const auto record = Build(path);
        EXPECT_EQ(record->m_strFileName, "") << path;
        EXPECT_EQ(record->m_strPath, "");
        EXPECT_EQ(record->m_strCode, "");
        EXPECT_EQ(record->m_strSizeOp, "A");
        EXPECT_EQ(record->m_strSizeLow, "");
        EXPECT_EQ(record->m_strDateOp, "A");
        EXPECT_EQ(record->m_strDateLow, "");
        EXPECT_EQ(record->m_strDateLowSecs, "");
        EXPECT_EQ(record->m_strVerLangCode, "0000");
    }
}

// Puts the process in another time zone for the life of the guard.
class TimeZoneGuard {
public:
    // Saves TZ, if set, so the destructor can put it back; tzset makes the C library read the new
    // value.
    explicit TimeZoneGuard(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        test::SetEnvironment("TZ", zone);
        ::tzset();
    }
    ~TimeZoneGuard()
    {
        test::SetEnvironment("TZ", m_old);
        ::tzset();
    }
    // Copying is removed so that only one guard restores the saved value.
    TimeZoneGuard(const TimeZoneGuard&) = delete;
    TimeZoneGuard& operator=(const TimeZoneGuard&) = delete;

private:
    std::optional<std::string> m_old;
};

TEST_F(BrowseForProgramTest, DateAndItsSecondsAreSetTogether)
{
    // 23:30 UTC is already the next day fourteen hours east: both fields keep the date as
    // recorded.
    const TimeZoneGuard farEast("LOC-14");
    // Both fields come from the UTC day: the text and SecondsSince1980 agree on the last day of
    // the year, not the next local day.
    WriteFile("APPS/LATE.EXE", "MZ", std::chrono::sys_days{std::chrono::December / 31 / 2001} + std::chrono::minutes{23 * 60 + 30});
    const auto late = Build("C:\\APPS\\LATE.EXE");
    EXPECT_EQ(late->m_strDateLow, "12/31/2001");
    EXPECT_EQ(late->m_strDateLowSecs, std::to_string(SecondsSince1980(12, 31, 2001)));

    // A date with no DOS form gives no date criterion at all.
    WriteFile("APPS/OLD.EXE", "MZ", std::chrono::sys_days{std::chrono::June / 1 / 1975});
    // DOS dates start in 1980, so a 1975 time has no DOS form; the size criterion is still set.
    const auto old = Build("C:\\APPS\\OLD.EXE");
    EXPECT_EQ(old->m_strDateOp, "A");
    EXPECT_EQ(old->m_strDateLow, "");
    EXPECT_EQ(old->m_strDateLowSecs, "");
    EXPECT_EQ(old->m_strSizeOp, "E");
}

TEST_F(BrowseForProgramTest, SizeBeyondTwoGigabytesIsWrittenInFull)
{
    const auto path = m_dir.Write("APPS/HUGE.EXE", test::BuildPeImage(std::nullopt).bytes);
    // 3 << 30 is 3221225472 bytes, past the signed 32-bit maximum of 2147483647, and the text must
    // carry all ten digits.
    std::filesystem::resize_file(path, std::uint64_t{3} << 30); // sparse: costs no disk
    const auto record = Build("C:\\APPS\\HUGE.EXE");
    EXPECT_EQ(record->m_strSizeLow, "3221225472");
    EXPECT_EQ(record->m_strSizeOp, "E");
}

TEST_F(BrowseForProgramTest, NamedRecordIsSelectedAndAddedAfterTheBlankSlot)
{
    WriteFile("A/setup.exe", "MZ");
    WriteFile("B/setup.exe", "MZ");
    // Both files are named setup.exe. Each record goes into the next slot after blank slot 0 with
    // its selection set, and their codes stay equal.
    ASSERT_TRUE(BrowseForProgram(m_platform.Get(), m_list, "C:\\A\\setup.exe", "First setup"));
    ASSERT_TRUE(BrowseForProgram(m_platform.Get(), m_list, "C:\\B\\setup.exe", "Second setup"));
    ASSERT_EQ(m_list.GetCount(), 2);
    EXPECT_EQ(m_list.GetAt(0)->m_strName, "");
    for (const int slot : {1, 2}) {
        EXPECT_EQ(m_list.GetAt(slot)->m_strCode, "setup") << "codes are not made unique";
        EXPECT_EQ(m_list.GetAt(slot)->m_bSelected, 1);
    }
    EXPECT_EQ(m_list.GetAt(1)->m_strName, "First setup");
    EXPECT_EQ(m_list.GetAt(2)->m_strPath, "C:\\B");
}

TEST_F(BrowseForProgramTest, EmptyNameAddsNothing)
{
    WriteFile("A/setup.exe", "MZ");
    // An empty name adds no record and shows no message, and the count stays at -1, as it was
    // before the call.
    EXPECT_FALSE(BrowseForProgram(m_platform.Get(), m_list, "C:\\A\\setup.exe", ""));
    EXPECT_EQ(m_list.GetCount(), -1);
    EXPECT_TRUE(m_platform.Prompts().Messages().empty());
}

} // namespace
} // namespace pld
