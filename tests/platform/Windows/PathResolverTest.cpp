#include "platform/PathResolver.h"

#include "platform/HostPath.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include "platform/Windows/Win32.h"

#include <filesystem>
#include <string>

// Drive letters and network names are the system's own on Windows: a text that the drive table
// does not know is the system's path, with no table needed.
namespace pld {
namespace {

namespace fs = std::filesystem;

// Whether the host path names the file or folder that the system's own full path of `native` does.
bool SameName(const fs::path& resolved, const std::wstring& native)
{
    wchar_t full[MAX_PATH] = {};
    ::GetFullPathNameW(native.c_str(), MAX_PATH, full, nullptr);
    return ::CompareStringOrdinal(resolved.c_str(), -1, full, -1, TRUE) == CSTR_EQUAL;
}

TEST(NativePathResolverTest, NativeDriveAndNetworkPathsAreTheSystemsOwn)
{
    test::TempDir dir;
    dir.Write("PLD/SYSTEM/PLD.INI", "[Pellucidor]\r\n");
    HostFileSystem files;
    const PathResolver resolver(DriveTable(), files);
    const std::string root = HostPathText(dir.Path());
    ASSERT_TRUE(root.size() > 3 && root[1] == ':') << root;

    struct Case {
        std::string text;
        std::wstring native;
    };
    const Case cases[] = {
        {root + "\\PLD\\SYSTEM\\PLD.INI", dir.Path().native() + L"\\PLD\\SYSTEM\\PLD.INI"},
        {root + "/pld/system/pld.ini", dir.Path().native() + L"\\PLD\\SYSTEM\\PLD.INI"},
        {root + "\\PLD\\LOGS\\..\\SYSTEM\\.\\NEW.INI", dir.Path().native() + L"\\PLD\\SYSTEM\\NEW.INI"},
        // A drive-relative text starts at the drive's top folder, as on every system.
        {root.substr(0, 2) + "PLD.INI", std::wstring(1, static_cast<wchar_t>(root[0])) + L":\\PLD.INI"},
        {"\\\\SERVER\\SHARE\\PLD\\..\\X", L"\\\\SERVER\\SHARE\\X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(SameName(resolver.Resolve(c.text), c.native)) << resolver.Resolve(c.text);
    }
    // What it reaches is there to read, folder and file.
    EXPECT_TRUE(files.Status(resolver.Resolve(root + "\\PLD\\SYSTEM\\PLD.INI")).has_value());
    EXPECT_TRUE(resolver.IdentifyFolder(root + "\\pld\\SYSTEM").has_value());
    EXPECT_EQ(resolver.IdentifyFolder(root + "\\pld\\SYSTEM"), resolver.IdentifyFolder(root + "/PLD/system/"));
}

TEST(NativePathResolverTest, DeviceNamesNameNothingThatCanBeCreated)
{
    test::TempDir dir;
    HostFileSystem files;
    const PathResolver resolver(DriveTable(), files);
    const std::string root = HostPathText(dir.Path());
    for (const std::string& text : {root + "\\CON", std::string("\\\\.\\PIPE\\X"), std::string("\\\\?\\C:\\X")}) {
        SCOPED_TRACE(text);
        const fs::path path = resolver.Resolve(text);
        EXPECT_TRUE(path.native().starts_with(L"\\\\?\\pldadd-unreachable")) << path;
        EXPECT_FALSE(files.Status(path).has_value());
        EXPECT_FALSE(files.ReplaceFile(path, "x"));
        EXPECT_FALSE(files.CreateDirectory(path));
    }
}

TEST(NativePathResolverTest, TheTableStillMapsItsDrives)
{
    test::TempDir dir;
    dir.Write("srv/PLD/SYSTEM/PLD.INI", "");
    HostFileSystem files;
    DriveTable drives;
    drives.Map('Q', dir.Path() / "srv");
    const PathResolver resolver(drives, files);
    EXPECT_TRUE(SameName(resolver.Resolve("Q:\\PLD\\SYSTEM\\PLD.INI"), dir.Path().native() + L"\\srv\\PLD\\SYSTEM\\PLD.INI"));
}

} // namespace
} // namespace pld
