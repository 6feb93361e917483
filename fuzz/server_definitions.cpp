// A server's definition files can be edited or damaged by anyone with access to the server.
// The input is laid down as its SYSTEM\PLD.INI and PLDAPPS.INI (split at the line
// kSecondFile; without it both files get the whole input, which serves either layout) and
// read as the wizard reads a source server and as a distribution reads a target server:
// both must see the same definitions. Each definition is then written back to the emptied
// server the way a distribution writes it; every line that reads back as it was written
// (it fits the value buffer and has no blanks or quotes at its ends to lose) must give
// back the same lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzServerSite.h"
#include "distribute/ServerWriter.h"
#include "model/CAppDefList.h"
#include "model/DefinitionsLayout.h"
#include "model/NextToken.h"
#include "model/SessionSink.h"
#include "platform/Profile.h"
#include "platform/ProfileFiles.h"
#include "platform/Text.h"

namespace {

constexpr std::string_view kSecondFile = "\n=====PLDAPPS.INI=====\n";

class NoSessionSink : public pld::SessionSink {
public:
    void AddLogLine(std::string_view) override {}
    void AddResultLine(std::string_view) override {}
    void SetStatusText(std::string_view) override {}
};

bool IsBlank(char c) { return (c >= 0x09 && c <= 0x0d) || c == 0x1a || c == ' '; }

// Whether a written value reads back unchanged: the value buffer holds it, it has no blanks
// at its ends (reads trim them) and is not enclosed in a pair of quotes (reads take them off).
bool ReadsBackAsWritten(const std::string& value)
{
    if (value.size() >= pld::Profile::kValueBufferSize)
        return false;
    if (!value.empty() && (IsBlank(value.front()) || IsBlank(value.back())))
        return false;
    return value.size() < 2 || value.front() != value.back() || (value.front() != '"' && value.front() != '\'');
}

bool AllReadBackAsWritten(const std::vector<pld::CAppDef::Line>& lines)
{
    for (const pld::CAppDef::Line& line : lines) {
        if (line.value && !ReadsBackAsWritten(*line.value))
            return false;
    }
    return true;
}

bool SameLines(const std::vector<pld::CAppDef::Line>& a, const std::vector<pld::CAppDef::Line>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].suffix != b[i].suffix || a[i].value != b[i].value)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static pld::fuzz::FuzzServerSite site;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t split = bytes.find(kSecondFile);
    const std::string_view serverFile = bytes.substr(0, split);
    const std::string_view ownFile =
        split == std::string_view::npos ? bytes : bytes.substr(split + kSecondFile.size());
    site.Lay({{"SYSTEM/PLD.INI", serverFile}, {"SYSTEM/PLDAPPS.INI", ownFile}});

    pld::Platform& platform = site.GetPlatform();
    const std::string serverIni = pld::JoinPath(site.Server(), pld::kServerIniName);
    pld::CAppDefList list(platform, site.DateFormat());
    list.LoadFromServer(serverIni);
    const int count = list.GetCount();
    if (count < 0 || count > pld::CAppDefList::m_nMaxApps)
        std::abort();

    // A distribution sees the definitions the wizard showed, the same names and codes, cut as
    // every definition is cut to what its readers take back.
    const pld::ServerSnapshot snapshot = pld::ReadServerSnapshot(platform, site.Server());
    if (!snapshot.reachable || !snapshot.unreadable.empty() || snapshot.mainLines.size() != static_cast<std::size_t>(count))
        std::abort();
    pld::ReadServerTables(list, platform.profile, serverIni);
    for (int number = 1; number <= count; ++number) {
        const pld::CAppDef& record = *list.GetAt(number);
        std::string line = snapshot.mainLines[number - 1];
        const std::string type = pld::NextToken(line, ";");
        if ((type == "P" || type == "S") &&
            (record.m_strName != pld::BlankUnwritable(list.m_astrServerNames[number - 1], pld::kMostNameLength) ||
             record.m_strCode != pld::BlankUnwritable(list.m_astrServerCodes[number - 1], pld::kMostValueLength)))
            std::abort();
    }

    // Written back as a distribution writes them, to a server of the same version.
    const std::string version = snapshot.version;
    const std::string versionFile = "[Pellucidor]\r\nVersion=\"" + version + "\"\r\n";
    site.Lay({{"SYSTEM/PLD.INI", versionFile}});
    if (platform.profile.GetString(serverIni, pld::kServerSection, pld::kVersionKey) != version)
        return 0; // a version that no file can give back
    std::vector<std::unique_ptr<pld::CAppDef>> written;
    {
        NoSessionSink sink;
        const pld::Profile::ResolveOnce sameFiles(platform.profile);
        pld::ProfileFiles::Batch together(platform.profile.Files());
        for (int number = 1; number <= count; ++number) {
            written.push_back(list.GetAt(number)->Clone());
            written.back()->WriteToServer(platform.profile, sink, serverIni, number);
        }
    }
    pld::CAppDefList reread(platform, site.DateFormat());
    reread.LoadFromServer(serverIni);
    if (reread.GetCount() != count)
        std::abort();
    for (int number = 1; number <= count; ++number) {
        const std::vector<pld::CAppDef::Line> lines = written[number - 1]->ServerLines(version);
        if (!AllReadBackAsWritten(lines))
            continue;
        pld::CAppDef& again = *reread.GetAt(number);
        again.CorrectCriteria();
        if (!SameLines(again.ServerLines(version), lines))
            std::abort();
    }
    return 0;
}
