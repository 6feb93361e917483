/*
 * Checks directories that the user picks as metering servers and keeps duplicates out of the
 * server list. ValidateServer reads the server's version and looks for its logs. AlreadyInList
 * compares the path, and then its drive or network alternate, with the listed servers ignoring
 * case. StoredServerPath gives the form kept in the group. Every refusal sounds the warning beep
 * before a message with an exclamation icon and an Ok button.
 */
#include "app/ServerValidation.h"

#include <algorithm>
#include <initializer_list>

#include "StringTable.h"
#include "app/ServerPathIdentity.h"
#include "platform/DriveTable.h"
#include "platform/PathResolver.h"
#include "platform/Platform.h"
#include "platform/Profile.h"
#include "platform/Prompts.h"
#include "platform/ServerFiles.h"
#include "platform/Text.h"

namespace pld {

namespace {

void Refuse(Prompts& prompts, std::string_view message)
{
    prompts.WarningBeep();
    prompts.Show(message, PromptIcon::Exclamation, PromptButtons::Ok);
}

// The string-table id of the first reason why the directory is no usable server, or 0.
int ServerProblem(Platform& platform, std::string_view path)
{
    // The directory is joined with an empty name so that the file names below can be appended
    // straight to it.
    const std::string directory = JoinPath(path, "");
    const std::string version = platform.profile.GetString(directory + "SYSTEM\\PLD.INI", "Pellucidor", "Version");
    // An empty Version is taken as no installation, and it is tested before the version number.
    if (version.empty())
        return ids::kNotAnInstallation;
    // Read as the C library converts it and compared unsigned, as the servers' own tools do.
    if (static_cast<unsigned>(LeadingInteger(version)) < 2u)
        return ids::kVersionTooOld;
    // LOGS counts as present only when a search of LOGS\*.* finds some entry.
    if (!platform.serverFiles.SearchFindsAnything(directory + "LOGS\\*.*"))
        return ids::kNoLogsDirectory;
    return 0;
}

// The exact-match search of the server list box, which ignores letter case.
bool ListHolds(const std::vector<std::string>& servers, std::string_view path)
{
    return std::any_of(servers.begin(), servers.end(),
                       [path](const std::string& server) { return EqualsIgnoreCase(server, path); });
}

} // namespace

bool ValidateServer(Platform& platform, std::string_view path)
{
    const int reason = ServerProblem(platform, path);
    if (reason == 0)
        return true;
    // The quotes and the path are upper-cased together, and the reason follows after a blank line.
    const std::string head = ToUpperAscii("\"" + std::string(path) + "\"\n\n");
    Refuse(platform.prompts, head + LoadString(reason));
    return false;
}

std::string AlternateForm(const DriveTable& drives, std::string_view path)
{
    const std::string upper = ToUpperAscii(path);
    for (const std::string& line : drives.MappingList()) {
        // Each line reads "[F:] \\SERVER\SHARE\".
        const size_t close = line.find("] ");
        // Lines that do not start with "[" or lack "] " are skipped, and so are empty ones.
        if (line.empty() || line.front() != '[' || close == std::string::npos)
            continue;
        // For "[F:] \\SERVER\SHARE\" the drive is "F:\" and the network name "\\SERVER\SHARE\".
        // The drive text is used in the letter case the line gives, while the network name is
        // upper-cased.
        const std::string drive = line.substr(1, close - 1) + "\\";
        const std::string network = ToUpperAscii(std::string_view(line).substr(close + 2));
        // The match may be anywhere in the path, not only at its start, and within each line the
        // drive is tried before the network name. Example: "f:\pld" becomes "F:\PLD", finds "F:\"
        // at 0 and gives "\\SERVER\SHARE\PLD".
        if (const size_t at = upper.find(drive); at != std::string::npos)
            return network + upper.substr(at + drive.size());
        if (const size_t at = upper.find(network); at != std::string::npos)
            return drive + upper.substr(at + network.size());
    }
    return {};
}

bool AlreadyInList(Platform& platform, const DriveTable& drives, std::string_view path,
                   const std::vector<std::string>& servers)
{
    // The exact form is tried first, so the message names the path as typed. The alternate is
    // looked for only after that.
    if (ListHolds(servers, path)) {
        Refuse(platform.prompts, Format(LoadString(ids::kAlreadyIncluded), std::string(path)));
        return true;
    }
    const std::string alternate = AlternateForm(drives, path);
    if (!alternate.empty() && ListHolds(servers, alternate)) {
        Refuse(platform.prompts, Format(LoadString(ids::kAlreadyIncludedAs), std::string(path), alternate));
        return true;
    }
    return false;
}

std::string StoredServerPath(std::string_view pickedPath)
{
    const std::string picked = PickedServerPath(pickedPath);
    std::string shortForm = ShortPathName(picked);
    // An empty short form means the system gave none, and the picked form is kept.
    return shortForm.empty() ? picked : shortForm;
}

} // namespace pld
