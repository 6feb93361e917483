/*
 * Tests DynamicLibrary's search for a bare name: the executable's folder first, then the current
 * folder, then the system's own search. A name that includes a folder is loaded from that folder
 * alone. Error texts name what failed, symbols are looked up among exports, and the move-only
 * handle unloads the library when its last owner goes. ScopedCurrentFolder gives each case a fresh
 * temporary current directory holding either garbage or a copy of the administration library.
 * test::IsMappedInProcess checks whether a file is actually mapped.
 */
#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "PLDADM32.h"
#include "support/System.h"
#include "support/TempDir.h"

namespace pld {
namespace {

namespace fs = std::filesystem;

// The administration library is built into the test executable's own folder, which the
// search-order cases depend on.
const fs::path kAdminLibrary = fs::path(PLDADD_BIN_DIR) / "PLDADM32.DLL";

// Makes a fresh folder the current directory for the lifetime of the object.
class ScopedCurrentFolder {
public:
    // m_folder is declared first, so the temporary folder exists before the constructor body makes
    // it current. The destructor body restores the old directory before m_folder is destroyed, so
    // the folder is never the current directory while it is removed.
    ScopedCurrentFolder() : m_previous(fs::current_path()) { fs::current_path(m_folder.Path()); }
    ~ScopedCurrentFolder() { fs::current_path(m_previous); }
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

    const fs::path& Path() const { return m_folder.Path(); }
    // The content is not a library, so loading this file fails and the error text can be checked
    // for its path.
    fs::path PutGarbage(const std::string& name) const { return m_folder.Write(name, "not a library"); }
    fs::path PutAdminLibraryCopy(const std::string& name) const
    {
        // With default options copy_file throws if the target already exists, so each name is used
        // only once per folder.
        fs::copy_file(kAdminLibrary, m_folder.Path() / name);
        return m_folder.Path() / name;
    }

private:
    test::TempDir m_folder;
    fs::path m_previous;
};

using test::IsMappedInProcess;

TEST(DynamicLibraryTest, TestProgramSitsBesideTheAdministrationLibrary)
{
    // The search-order cases below rely on it.
    ASSERT_TRUE(fs::exists(kAdminLibrary));
    // If the executable and the library were in different folders, the "beside the executable"
    // case would test nothing.
    EXPECT_TRUE(fs::equivalent(test::ExecutableFolder(), PLDADD_BIN_DIR));
}

TEST(DynamicLibraryTest, SearchesBesideTheExecutableThenTheCurrentFolderThenTheSystem)
{
    // What is placed in the fresh current folder under the case's name before loading.
    enum class InCurrentFolder { Nothing, Garbage, AdminLibraryCopy };
    struct Case {
        const char* what;
        const char* name;
        InCurrentFolder content;
        const char* symbol; // nullptr: the load must fail
    };
    // A library name and a function it exports, supplied by the test support, used to exercise the
    // system's search.
    const test::SystemLibrary system = test::ASystemLibrary();
    const Case cases[] = {
        {"beside the executable wins over the current folder", "PLDADM32.DLL", InCurrentFolder::Garbage,
         "OpenPLDLogFile"},
        {"the current folder is searched", "OnlyHere.DLL", InCurrentFolder::AdminLibraryCopy, "ADMLicensePutRecord"},
        {"the system's search comes last", system.name, InCurrentFolder::Nothing, system.function},
        {"the current folder wins over the system, even with a broken file", system.name,
         InCurrentFolder::Garbage, nullptr},
        {"found nowhere", "NoSuchLibrary.DLL", InCurrentFolder::Nothing, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder per case keeps the files one case writes from affecting the next.
        const ScopedCurrentFolder folder;
        if (c.content == InCurrentFolder::Garbage)
            folder.PutGarbage(c.name);
        else if (c.content == InCurrentFolder::AdminLibraryCopy)
            folder.PutAdminLibraryCopy(c.name);

        const DynamicLibrary library = DynamicLibrary::Load(c.name);
        if (c.symbol != nullptr) {
            ASSERT_TRUE(library.IsLoaded()) << library.Error();
            EXPECT_NE(library.Symbol(c.symbol), nullptr);
            EXPECT_EQ(library.Error(), "");
        } else {
            EXPECT_FALSE(library.IsLoaded());
            // A failed load's error names the library. When a broken file stood in the current
            // folder, the error also names that folder, which shows the broken file was the one
            // tried before the system's search.
            EXPECT_NE(library.Error().find(c.name), std::string::npos) << library.Error();
            if (c.content == InCurrentFolder::Garbage) {
                EXPECT_NE(library.Error().find(folder.Path().string()), std::string::npos) << library.Error();
            }
        }
    }
}

TEST(DynamicLibraryTest, NameWithAFolderIsLoadedFromThereAlone)
{
    const ScopedCurrentFolder folder;
    const fs::path copy = folder.PutAdminLibraryCopy("Copy.DLL");
    // Both an absolute path and a "./" relative path count as names with a folder.
    EXPECT_TRUE(DynamicLibrary::Load(copy.string()).IsLoaded());
    EXPECT_TRUE(DynamicLibrary::Load("./Copy.DLL").IsLoaded());

    // The same name beside the executable must not stand in for a broken file named by path.
    const fs::path broken = folder.PutGarbage("PLDADM32.DLL");
    // This broken file has the same name as the working library beside the executable. Loading it
    // by path fails instead of falling back to the other copy.
    const DynamicLibrary library = DynamicLibrary::Load(broken.string());
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_NE(library.Error(), "");
}

TEST(DynamicLibraryTest, EmptyNameFailsWithAReason)
{
    // An empty name is not loaded, and the error still explains why.
    const DynamicLibrary library = DynamicLibrary::Load("");
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_NE(library.Error(), "");
}

TEST(DynamicLibraryTest, LooksUpExportedFunctionsOnly)
{
    const DynamicLibrary library = DynamicLibrary::Load(kAdminLibrary.string());
    ASSERT_TRUE(library.IsLoaded()) << library.Error();
    // Lookup<T> returns the symbol cast to the function type. Unknown names and a null name both
    // give nullptr instead of failing.
    EXPECT_NE(library.Lookup<OpenPLDLogFileFn>("OpenPLDLogFile"), nullptr);
    EXPECT_EQ(library.Symbol("NoSuchFunction"), nullptr);
    EXPECT_EQ(library.Symbol(nullptr), nullptr);

    // A default-constructed DynamicLibrary holds nothing, and Symbol on it returns nullptr.
    const DynamicLibrary nothing;
    EXPECT_EQ(nothing.Symbol("OpenPLDLogFile"), nullptr);
}

TEST(DynamicLibraryTest, ReleasesTheLibraryWithTheLastOwner)
{
    const ScopedCurrentFolder folder;
    // Two copies under distinct names, so each can be seen mapped or unmapped on its own.
    const fs::path first = folder.PutAdminLibraryCopy("First.DLL");
    const fs::path second = folder.PutAdminLibraryCopy("Second.DLL");
    {
        DynamicLibrary library = DynamicLibrary::Load(first.string());
        ASSERT_TRUE(IsMappedInProcess(first));

        // The move empties the source but keeps the library mapped, because the new owner now
        // holds it.
        DynamicLibrary owner = std::move(library);
        EXPECT_FALSE(library.IsLoaded());
        EXPECT_EQ(library.Symbol("OpenPLDLogFile"), nullptr);
        EXPECT_NE(owner.Symbol("OpenPLDLogFile"), nullptr);
        EXPECT_TRUE(IsMappedInProcess(first));

        // Move-assigning a new library releases the one previously held.
        owner = DynamicLibrary::Load(second.string());
        EXPECT_FALSE(IsMappedInProcess(first));
        EXPECT_TRUE(IsMappedInProcess(second));
    }
    // Destroying the last owner at the end of the block unmaps its library.
    EXPECT_FALSE(IsMappedInProcess(second));
}

} // namespace
} // namespace pld
