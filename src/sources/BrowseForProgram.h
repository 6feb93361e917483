#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pld {

class CAppDef;
class CAppDefList;
struct Platform;

// What the version resource of a program file tells a definition, in Windows-1252 and cut to
// the lengths the definition keeps.
struct VersionInfo {
    static constexpr std::size_t kVersionLength = 35;
    static constexpr std::size_t kProductLength = 63;
    static constexpr std::size_t kCompanyLength = 63;
    static constexpr std::size_t kLanguageNameLength = 35;

    std::uint16_t language = 0; // of the first translation
    std::string productVersion;
    std::string productName;
    std::string companyName;
    std::string languageName;
};

// The values of the string table of the first translation of a file's version resource;
// a value the table lacks is "". Nothing when the file has no version resource, it cannot be
// read, or it lists no translation.
std::optional<VersionInfo> ReadVersionInfo(const std::filesystem::path& file);

// A new record for the program file at `path`, given as the user picked it (Windows form or a
// host path): file name and directory, code, version block, size and date criteria. A file
// that cannot be found leaves those fields at their defaults.
std::unique_ptr<CAppDef> BuildProgramRecord(Platform& platform, const CAppDefList& list, std::string_view path);

// Gives the record its name, selects it and adds it to the collection. An empty name drops
// the record. Whether the record was added.
bool AddBrowsedProgram(CAppDefList& list, std::unique_ptr<CAppDef> record, std::string_view name);

// Both of the above: the program file at `path` becomes the selected definition `name`.
bool BrowseForProgram(Platform& platform, CAppDefList& list, std::string_view path, std::string_view name);

} // namespace pld
