/*
 * Tests PathResolver, which turns drive, network and relative text into host paths, against a
 * temporary tree with three mapped drives and one network mount. A file system that lists folders
 * in reverse name order and counts its listings lets the tests check which case variant is chosen
 * and how often folders are listed. Each case names an expected path below the temporary root.
 * Cases that only hold where the resolver matches case itself are skipped on Windows.
 */
#include "platform/PathResolver.h"

#include "support/System.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace pld {
namespace {

// Lists in reverse name order, so that a resolver taking the first listed of several
// case variants picks the wrong one.
class ReverseListingFileSystem : public HostFileSystem {
public:
    std::optional<std::vector<DirectoryEntry>> ListDirectory(const std::filesystem::path& path) override
    {
        // Counted before the listing is made, so a listing that fails still counts.
        ++listings;
        std::optional<std::vector<DirectoryEntry>> entries = HostFileSystem::ListDirectory(path);
        if (entries) {
            // Sorting descending puts "report.txt" before "Report.txt" and "REPORT.TXT", because
            // lowercase letters sort after uppercase.
            std::sort(entries->begin(), entries->end(),
                      [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name > b.name; });
        }
        return entries;
    }

    int listings = 0;
};

class PathResolverTest : public testing::Test {
protected:
    // srv/cases holds three names that differ only in case, which the tie-break tests need. F maps
    // srv with no network name. G and H map share and deep under the network names \\SERVER\SHARE
    // and \\SERVER\SHARE\DEEP, so a name below \\SERVER\SHARE\DEEP must pick the longer mapping.
    PathResolverTest()
    {
        m_temp.Write("srv/PLD/SYSTEM/pld.ini", "");
        m_temp.Write("srv/PLD/LOGS/0701.DEF", "");
        m_temp.Write("share/PLD/SYSTEM/PLD.INI", "");
        m_temp.Write("deep/readme.txt", "");
        m_temp.Write("mnt/apps/Tools/run.exe", "");
        m_temp.Write("srv/cases/Report.txt", "");
        m_temp.Write("srv/cases/REPORT.TXT", "");
        m_temp.Write("srv/cases/report.txt", "");
        m_drives.Map('F', Root() / "srv");
        m_drives.Map('G', Root() / "share", "\\\\SERVER\\SHARE");
        m_drives.Map('H', Root() / "deep", "\\\\SERVER\\SHARE\\DEEP");
    }

    const std::filesystem::path& Root() const { return m_temp.Path(); }
    // Each call builds a new resolver over the same drive table and counting file system. Anything
    // a resolver keeps between look-ups therefore starts empty in each test that calls this once.
    PathResolver Resolver() { return PathResolver(m_drives, m_files, {{"\\\\FILER\\APPS", Root() / "mnt/apps"}}); }

    // "<T>" stands for the temporary root as a host path, "<B>" for it written with backslashes.
    std::string Expand(std::string text) const
    {
        // The backslashed form lets a host path be written in the style a DOS program would give
        // it.
        std::string backslashed = Root().string();
        std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
        for (const auto& [marker, value] : {std::pair<std::string, std::string>{"<T>", Root().string()},
                                            std::pair<std::string, std::string>{"<B>", backslashed}}) {
            // Only the first occurrence of each marker is replaced; every case uses each marker at
            // most once.
            if (const std::size_t at = text.find(marker); at != std::string::npos)
                text.replace(at, marker.size(), value);
        }
        return text;
    }

    test::TempDir m_temp;
    ReverseListingFileSystem m_files;
    DriveTable m_drives;
};

// Whether the path, with its dots applied, is the folder or lies below it.
bool IsBelow(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    // Normalising first makes "<root>/a/../.." compare as the folder above the root, so a path
    // that climbs out is not counted as inside.
    const std::filesystem::path normal = path.lexically_normal();
    // Since C++14, std::mismatch with two ranges stops at the shorter one. The path is below the
    // folder when every component of the folder matched; for example "/dev/null/x" is below
    // "/dev/null".
    return std::mismatch(folder.begin(), folder.end(), normal.begin(), normal.end()).first == folder.end();
}

struct ResolveCase {
    const char* text;
    const char* expected; // below the temporary root
};

void ExpectResolved(const PathResolver& resolver, const std::filesystem::path& root, const ResolveCase& c,
                    const std::string& text)
{
    SCOPED_TRACE(text);
    // Resolve is called a second time only to print the result when the comparison fails.
    EXPECT_TRUE(test::SameHostPath(resolver.Resolve(text), root / c.expected))
        << resolver.Resolve(text) << " is not " << root / c.expected;
}

TEST_F(PathResolverTest, ResolvesDriveNetworkAndHostPaths)
{
    // The cases show case-insensitive matching against the stored names, "\\" and "/" as
    // separators, and doubled separators collapsed. A trailing separator is ignored. "F:" with no
    // path is the drive's own folder.
    const ResolveCase cases[] = {
        // Drives, any case of letter and names, either separator.
        {"F:\\PLD\\SYSTEM\\PLD.INI", "srv/PLD/SYSTEM/pld.ini"},
        {"f:/pld/system/pld.ini", "srv/PLD/SYSTEM/pld.ini"},
        {"F:\\\\PLD/SYSTEM\\/PLD.INI", "srv/PLD/SYSTEM/pld.ini"},
        {"F:\\PLD\\LOGS\\", "srv/PLD/LOGS"},
        {"F:", "srv"},
        {"F:\\", "srv"},
        // Drive-relative: from the drive's directory.
        {"F:PLD\\SYSTEM", "srv/PLD/SYSTEM"},
        {"f:pld.ini", "srv/pld.ini"},
        // Missing names keep their case, and so does everything after them.
        {"F:\\PLD\\SYSTEM\\New.Ini", "srv/PLD/SYSTEM/New.Ini"},
        {"F:\\pld\\NewDir\\logs\\File.Txt", "srv/PLD/NewDir/logs/File.Txt"},
        {"F:\\PLD\\SYSTEM\\PLD.INI\\Below", "srv/PLD/SYSTEM/pld.ini/Below"},
        // Dots are applied and never leave the drive.
        {"F:\\..\\..\\PLD", "srv/PLD"},
        {"F:..\\PLD", "srv/PLD"},
        {"F:\\PLD\\LOGS\\..\\.\\SYSTEM\\PLD.INI", "srv/PLD/SYSTEM/pld.ini"},
        // Network names through the network name of a drive, longest first, then mounts.
        {"\\\\SERVER\\SHARE\\PLD\\SYSTEM\\PLD.INI", "share/PLD/SYSTEM/PLD.INI"},
        {"\\\\server\\share\\pld", "share/PLD"},
        {"//Server/Share/pld/system", "share/PLD/SYSTEM"},
        {"\\\\SERVER\\SHARE", "share"},
        {"\\\\SERVER\\SHARE\\DEEP\\README.TXT", "deep/readme.txt"},
        {"\\\\SERVER\\SHARE\\deep", "deep"},
        {"\\\\SERVER\\SHARE\\DEEPER", "share/DEEPER"},
        {"\\\\SERVER\\SHARE\\DEEP\\..\\PLD", "share/PLD"},
        {"\\\\SERVER\\SHARE\\..\\..\\PLD", "share/PLD"},
        {"\\\\filer\\apps\\tools\\RUN.EXE", "mnt/apps/Tools/run.exe"},
    };
    // One resolver serves all cases, so any state it keeps from earlier cases must not change
    // later results.
    const PathResolver resolver = Resolver();
    for (const ResolveCase& c : cases)
        ExpectResolved(resolver, Root(), c, c.text);
}

TEST_F(PathResolverTest, HostPathsTakeTheNamesOfExistingEntries)
{
    PLD_SKIP_ON_WINDOWS("Windows paths are the system's own and keep the case they are given "
                        "(NativeDriveAndNetworkPathsAreTheSystemsOwn)");
    // Host paths also take stored spellings: "pld/system" below the root becomes "PLD/SYSTEM".
    // Dots are applied before matching.
    const ResolveCase cases[] = {
        {"<T>/srv/pld/system", "srv/PLD/SYSTEM"},
        {"<B>\\srv\\PLD\\SYSTEM\\pld.ini", "srv/PLD/SYSTEM/pld.ini"},
        {"<T>/srv/../srv/PLD/./LOGS", "srv/PLD/LOGS"},
    };
    const PathResolver resolver = Resolver();
    for (const ResolveCase& c : cases)
        ExpectResolved(resolver, Root(), c, Expand(c.text));
}

TEST_F(PathResolverTest, PrefersTheExactNameThenTheFirstInNameOrder)
{
    PLD_SKIP_ON_WINDOWS("a Windows folder holds no names that differ in case alone");
    // An exact spelling wins when present. Otherwise the first in name order wins: "REPORT.TXT"
    // sorts before "Report.txt" and "report.txt". The reversed listing would offer "report.txt"
    // first, so a resolver taking the first listed entry fails these cases.
    const ResolveCase cases[] = {
        {"F:\\CASES\\report.txt", "srv/cases/report.txt"},
        {"F:\\CASES\\Report.txt", "srv/cases/Report.txt"},
        {"F:\\CASES\\REPORT.TXT", "srv/cases/REPORT.TXT"},
        {"F:\\CASES\\REPORT.txt", "srv/cases/REPORT.TXT"},
        {"F:\\CASES\\rEPORT.TXT", "srv/cases/REPORT.TXT"},
    };
    const PathResolver resolver = Resolver();
    for (const ResolveCase& c : cases)
        ExpectResolved(resolver, Root(), c, c.text);
}

TEST_F(PathResolverTest, ListsOnlyWhereTheCaseDiffers)
{
    PLD_SKIP_ON_WINDOWS("Windows finds a name's stored spelling itself: no folder is listed");
    // Every name in the first look-up is spelled as stored, so no folder has to be listed.
    const PathResolver resolver = Resolver();
    resolver.Resolve("F:\\PLD\\SYSTEM\\pld.ini");
    EXPECT_EQ(m_files.listings, 0);
    // srv, PLD and SYSTEM: each folder once at most.
    resolver.Resolve("F:\\pld\\system\\PLD.INI");
    EXPECT_LE(m_files.listings, 3);
}

TEST_F(PathResolverTest, FolderListingsFollowWhatOthersChange)
{
    PLD_SKIP_ON_WINDOWS("Windows finds a name's stored spelling itself: no folder is listed or kept");
    namespace fs = std::filesystem;
    struct Step {
        const char* change; // made by someone else before the look-up
        std::function<void()> make;
        const char* text;
        const char* expected;
        int listings; // folders listed for the look-up
    };
    // A rename that another program might make; fs::rename moves files and folders alike.
    const auto move = [this](const char* from, const char* to) { fs::rename(Root() / from, Root() / to); };
    // Each step applies an outside change, resolves, then checks the listings made for that
    // look-up alone. The first look-up lists srv to find "cases" and cases to seek NEW.TXT. Later
    // look-ups into the same folders list nothing even after files are created, removed or moved
    // in, yet they still see the change. Only a replaced folder costs one listing.
    const Step steps[] = {
        {"none", [] {}, "F:\\CASES\\NEW.TXT", "srv/cases/NEW.TXT", 2},
        {"none", [] {}, "F:\\CASES\\OTHER.TXT", "srv/cases/OTHER.TXT", 0},
        {"new.txt created", [&] { m_temp.Write("srv/cases/new.txt", ""); }, "F:\\CASES\\NEW.TXT", "srv/cases/new.txt",
         0},
        {"a variant first in name order created", [&] { m_temp.Write("srv/cases/New.txt", ""); }, "F:\\CASES\\NEW.TXT",
         "srv/cases/New.txt", 0},
        {"both removed",
         [&] {
             fs::remove(Root() / "srv/cases/new.txt");
             fs::remove(Root() / "srv/cases/New.txt");
         },
         "F:\\CASES\\NEW.TXT", "srv/cases/NEW.TXT", 0},
        {"a file moved in",
         [&] {
             m_temp.Write("srv/moved", "");
             move("srv/moved", "srv/cases/nEW.txt");
         },
         "F:\\CASES\\NEW.TXT", "srv/cases/nEW.txt", 0},
        {"the folder renamed, another made in its place",
         [&] {
             move("srv/cases", "srv/cases.old");
             m_temp.Write("srv/Cases/NeW.TXT", "");
         },
         "F:\\CASES\\NEW.TXT", "srv/Cases/NeW.TXT", 1},
        {"none", [] {}, "F:\\PLD\\SYSTEM\\NEW.INI", "srv/PLD/SYSTEM/NEW.INI", 1},
        {"a folder above renamed, another made in its place",
         [&] {
             move("srv/PLD", "srv/PLD.OLD");
             m_temp.Write("srv/PLD/SYSTEM/Pld.Ini", "");
         },
         "F:\\PLD\\SYSTEM\\PLD.INI", "srv/PLD/SYSTEM/Pld.Ini", 1},
    };
    // The steps share one resolver and run in order, so what it keeps from one step is tested by
    // the next.
    const PathResolver resolver = Resolver();
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.change) + ", then " + step.text);
        step.make();
        const int before = m_files.listings;
        // Plain equality is used because these steps are skipped on Windows and the host spelling
        // is exact.
        EXPECT_EQ(resolver.Resolve(step.text), Root() / step.expected);
        // The counter keeps growing across steps, so each step compares against the count taken
        // just before its look-up.
        EXPECT_EQ(m_files.listings - before, step.listings);
    }
}

TEST_F(PathResolverTest, UnknownDrivesAndSharesNameNothingThatCanBeCreated)
{
    PLD_SKIP_ON_WINDOWS("Windows drives and shares are the system's own (NativeDriveAndNetworkPathsAreTheSystemsOwn)");
    // Unknown drive letters, shares unknown under a known server, names with no share, and dots
    // trying to climb out. Each must resolve to a path where nothing can exist.
    const char* texts[] = {
        "Q:\\PLD\\SYSTEM\\PLD.INI",
        "q:PLD.INI",
        "Q:\\..\\..\\..\\tmp\\x",
        "Q:",
        "\\\\NOBODY\\SHARE\\PLD",
        "\\\\SERVER\\OTHER\\PLD",
        "\\\\SERVER",
        "\\\\",
        "\\\\..\\..\\tmp\\x",
        "\\\\FILER\\APPS.OLD\\x",
    };
    const PathResolver resolver = Resolver();
    // A separate host file system, so the checks below bypass the counting one and the resolver.
    HostFileSystem host;
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const std::filesystem::path path = resolver.Resolve(text);
        EXPECT_FALSE(IsBelow(path, Root()));
        // Strictly below the device before anything is tried: tests may run as root.
        ASSERT_TRUE(IsBelow(path, "/dev/null"));
        ASSERT_NE(path.lexically_normal(), "/dev/null");
        EXPECT_FALSE(host.Status(path).has_value());
        EXPECT_FALSE(host.ReplaceFile(path, "x"));
        EXPECT_FALSE(host.CreateDirectory(path));
    }
}

// Moves the process into a folder for one test.
class CurrentDirectory {
public:
    // Saves the current folder before changing it, so the destructor can restore it even when the
    // test fails.
    explicit CurrentDirectory(const std::filesystem::path& path) : m_previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(path);
    }
    ~CurrentDirectory() { std::filesystem::current_path(m_previous); }
    // Copying is deleted so the previous folder is restored exactly once.
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

private:
    std::filesystem::path m_previous;
};

TEST_F(PathResolverTest, RelativeTextStartsAtTheCurrentDirectory)
{
    const CurrentDirectory inside(Root() / "srv");
    // Relative text, including the empty string, starts at the current folder. Unlike drive text,
    // ".." may climb above it, here into share and deep.
    const ResolveCase cases[] = {
        {"PLD\\SYSTEM\\PLD.INI", "srv/PLD/SYSTEM/pld.ini"},
        {".\\pld", "srv/PLD"},
        {"", "srv"},
        // Unlike a drive, the current directory is no floor.
        {"..\\share\\pld", "share/PLD"},
        {"pld\\..\\..\\deep\\README.TXT", "deep/readme.txt"},
    };
    const PathResolver resolver = Resolver();
    for (const ResolveCase& c : cases)
        ExpectResolved(resolver, std::filesystem::current_path().parent_path(), c, c.text);
}

} // namespace
} // namespace pld
