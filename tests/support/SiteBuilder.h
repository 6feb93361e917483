#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/DriveTable.h"
#include "support/TempDir.h"

namespace pld::test {

// One definition as a server holds it, with the lines the assistant writes for a record with
// defaults.
struct SiteDefinition {
    std::string name;
    std::string code;
    // Not empty: a suite listing these member codes.
    std::vector<std::string> members;
    // Not empty: a global definition (an E line).
    std::string enterpriseId;
};

// What a metering server (or the home installation) holds.
struct SiteServer {
    std::string version = "2.9"; // "" for no Version key
    std::string location;        // "" for no Location key
    // Applications: the number of definitions when not given; no key for a server without
    // definitions or when omitApplications is set.
    std::optional<int> applications;
    bool omitApplications = false;
    std::string duplicateLocal; // AppDefDuplicateLocal, "" for none
    std::string enterpriseApps; // "" for none
    bool logs = true;           // a LOGS folder
    std::vector<SiteDefinition> definitions;
    // Further "key=value" lines of section Pellucidor of PLD.INI.
    std::vector<std::string> extraPldIniLines;
    // Further files below the server folder (licence files...): relative path and bytes.
    std::vector<std::pair<std::string, std::string>> files;
};

// Lays down metering servers and a home installation in a temporary folder reached as drive
// F:, so that tests name them as the program does (F:\SRV1). Definitions go where the
// server's version keeps them: PLD.INI below 2.9, PLDAPPS.INI from 2.9 on.
class SiteBuilder {
public:
    static constexpr char kDrive = 'F';

    SiteBuilder() = default;
    // The site's folder inside `parent`, so that a test can watch what lies beside the site.
    explicit SiteBuilder(const std::filesystem::path& parent) : m_root(parent) {}

    // The drive table that makes F: the site's folder.
    DriveTable Drives() const;

    // Lays down the server in F:\<name> and returns that path.
    std::string AddServer(std::string_view name, const SiteServer& server);
    // Lays down the home installation in F:\<name> and the pldcfg.ini at F:\ that names it,
    // so that PLDHPATH=F: finds it.
    std::string AddHome(std::string_view name, const SiteServer& server = {});

    // A file below the site's folder, by its path there ("SRV1/SYSTEM/PLD.INI").
    std::string Read(std::string_view relative) const { return m_root.Read(relative); }
    void Write(std::string_view relative, std::string_view bytes) const { m_root.Write(relative, bytes); }
    bool Exists(std::string_view relative) const;
    const std::filesystem::path& Root() const { return m_root.Path(); }

    // The lines the assistant writes for a record with defaults, by suffix "", "F", "W", "C".
    static std::string ProgramLine(std::string_view name, std::string_view code);
    static std::string SuiteLine(std::string_view name, std::string_view code, const std::vector<std::string>& members);
    static constexpr std::string_view kFileLine = "B;;;A;;;A;;;;";
    static constexpr std::string_view kWindowLine = ";1;;;;;;0000";
    static constexpr std::string_view kCostLine = "0;0;H";

private:
    TempDir m_root;
};

} // namespace pld::test
