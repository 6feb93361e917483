/*
 * Writes metering-server folders as INI text with CRLF line ends, under a temporary root that the
 * drive table maps as F:. AddServer builds the Pellucidor section of PLD.INI from the SiteServer
 * fields, followed by numbered definition lines. It places those lines either in PLD.INI itself or
 * in SYSTEM/PLDAPPS.INI, depending on the version, and then adds a LOGS folder and any extra
 * files. AddHome does the same and then writes pldcfg.ini at the root, naming the returned F:
 * path.
 */
#include "support/SiteBuilder.h"

namespace pld::test {

namespace {

constexpr std::string_view kCrLf = "\r\n";
// Suite lines always carry this many member fields, with empty ones padding the list.
constexpr int kSuiteMembers = 20;

void AddLine(std::string& file, std::string_view key, std::string_view value)
{
    file += key;
    file += '=';
    file += value;
    file += kCrLf;
}

} // namespace

DriveTable SiteBuilder::Drives() const
{
    DriveTable drives;
    drives.Map(kDrive, m_root.Path());
    return drives;
}

std::string SiteBuilder::ProgramLine(std::string_view name, std::string_view code)
{
    return "P;W3X;" + std::string(name) + ";" + std::string(code) + ";30;10;5;E;;Q;;;;";
}

std::string SiteBuilder::SuiteLine(std::string_view name, std::string_view code, const std::vector<std::string>& members)
{
    std::string line = "S;" + std::string(name) + ";" + std::string(code) + ";30;10;5;Q";
    // Members beyond twenty are dropped. With two members, the line ends in the two codes followed
    // by 18 empty fields.
    for (int i = 0; i < kSuiteMembers; ++i)
        line += ";" + (static_cast<size_t>(i) < members.size() ? members[static_cast<size_t>(i)] : std::string());
    return line;
}

std::string SiteBuilder::AddServer(std::string_view name, const SiteServer& server)
{
    // The version is compared as text: "2.9" and "3.0" get PLDAPPS.INI, while "2.8" or no version
    // keep the definitions in PLD.INI.
    const bool ownFile = !server.version.empty() && server.version.compare("2.9") >= 0;
    std::string pldIni = "[Pellucidor]\r\n";
    if (!server.version.empty())
        AddLine(pldIni, "Version", server.version);
    if (!server.location.empty())
        AddLine(pldIni, "Location", server.location);
    const int count = static_cast<int>(server.definitions.size());
    // The key is written when applications is set or when there are definitions. The given number
    // wins over the count, so a server can claim 3 applications while holding 2 definitions.
    if (!server.omitApplications && (server.applications || count > 0))
        AddLine(pldIni, "Applications", std::to_string(server.applications.value_or(count)));
    if (!server.duplicateLocal.empty())
        AddLine(pldIni, "AppDefDuplicateLocal", server.duplicateLocal);
    if (!server.enterpriseApps.empty())
        AddLine(pldIni, "EnterpriseApps", server.enterpriseApps);
    for (const std::string& line : server.extraPldIniLines) {
        pldIni += line;
        pldIni += kCrLf;
    }

    std::string definitions;
    for (int n = 1; n <= count; ++n) {
        const SiteDefinition& d = server.definitions[static_cast<size_t>(n - 1)];
        // Keys are bare numbers in PLDAPPS.INI and "Application<n>" in PLD.INI. For example, the
        // second definition's keys are 2 and 2C in one file, and Application2 and Application2C in
        // the other.
        const std::string key = (ownFile ? "" : "Application") + std::to_string(n);
        // Programs get F and W lines, while suites get only their S line. Both get a C line.
        if (d.members.empty()) {
            AddLine(definitions, key, ProgramLine(d.name, d.code));
            AddLine(definitions, key + "F", kFileLine);
            AddLine(definitions, key + "W", kWindowLine);
        } else {
            AddLine(definitions, key, SuiteLine(d.name, d.code, d.members));
        }
        AddLine(definitions, key + "C", kCostLine);
        if (!d.enterpriseId.empty())
            AddLine(definitions, key + "E", d.enterpriseId);
    }

    const std::string folder(name);
    if (ownFile) {
        // No PLDAPPS.INI is written for a 2.9 server without definitions.
        if (count > 0)
            m_root.Write(folder + "/SYSTEM/PLDAPPS.INI", "[Applications]\r\n" + definitions);
    } else {
        // The definitions follow the Pellucidor lines in the same section text.
        pldIni += definitions;
    }
    m_root.Write(folder + "/SYSTEM/PLD.INI", pldIni);
    if (server.logs)
        std::filesystem::create_directories(m_root.Path() / folder / "LOGS");
    for (const auto& [relative, bytes] : server.files)
        m_root.Write(folder + "/" + relative, bytes);
    // Name SRV1, for example, gives F:\SRV1.
    return std::string(1, kDrive) + ":\\" + folder;
}

std::string SiteBuilder::AddHome(std::string_view name, const SiteServer& server)
{
    const std::string home = AddServer(name, server);
    // pldcfg.ini at the root names the home path returned by AddServer.
    m_root.Write("pldcfg.ini", "[Pellucidor]\r\nDirectory=" + home + "\r\n");
    return home;
}

bool SiteBuilder::Exists(std::string_view relative) const
{
    return std::filesystem::exists(m_root.Path() / relative);
}

} // namespace pld::test
