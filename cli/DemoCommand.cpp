/*
 * Runs the demo subcommand. It checks its arguments and the target folder, has LayDemoSite build
 * the site, then prints a summary and example commands. Argument and folder problems are reported
 * on err before anything is written, returning 2 or 1. An exception while laying or printing also
 * returns 1. Every path in the printed commands is quoted as a shell word so the lines can be
 * pasted as they are.
 */
#include "DemoCommand.h"

#include <exception>
#include <filesystem>
#include <ostream>

#include "DemoSite.h"
#include "platform/FileSystem.h"
#include "platform/Platform.h"

namespace pld {

namespace {

constexpr const char* kPrefix = "pldadd-cli demo: ";
constexpr const char* kUsage =
    "usage: pldadd-cli demo DIR\n"
    "\n"
    "Lays down a demonstration site in DIR, a new or empty folder: a home installation with a\n"
    "predefined applications table, auto-discovery logs and server groups, and metering servers\n"
    "of versions 2.7, 2.8, 2.9 and 2.5 holding definitions and licence files. Every name in it\n"
    "is invented. Prints what it made and the commands to try on it, with the site reached as\n"
    "drive F:.\n"
    "Exit status: 0 done, 1 DIR is not empty or could not be written, 2 wrong arguments.\n";

// Paths and group names are followed by blanks up to this width.
constexpr size_t kColumnWidth = 15;

// The text as one word of a POSIX shell.
std::string ShellWord(std::string_view text)
{
    // Single quotes keep everything literal. An embedded quote closes the word, adds an escaped
    // quote and reopens it, so it's becomes 'it'\''s'.
    std::string word = "'";
    for (const char c : text)
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

// The text followed by blanks up to the column width, and by one at least.
std::string Column(const std::string& text)
{
    // "HOME" (4 characters) gets 11 blanks to reach 15. A text of 15 or more gets one blank so
    // columns never run together.
    return text + std::string(text.size() < kColumnWidth ? kColumnWidth - text.size() : 1, ' ');
}

// Why the folder cannot take the site, or "".
std::string FolderProblem(FileSystem& files, const std::filesystem::path& folder)
{
    // The drive table cannot carry these in a host directory.
    if (folder.string().find_first_of(";|") != std::string::npos)
        return folder.string() + " cannot be reached as a drive: its path holds ';' or '|'";
    // A folder that does not exist yet is accepted, because LayDemoSite creates it and any missing
    // folders above it.
    const std::optional<FileStatus> status = files.Status(folder);
    if (!status)
        return {};
    if (!status->isDirectory)
        return folder.string() + " exists and is not a folder";
    const auto entries = files.ListDirectory(folder);
    if (!entries)
        return folder.string() + " cannot be read";
    if (!entries->empty())
        return folder.string() + " exists and is not empty; name a new or empty folder";
    return {};
}

void PrintSite(const DemoSite& site, const std::filesystem::path& folder, std::ostream& out)
{
    out << "Demonstration site in " << folder.string() << ", reached as drive " << kDemoDrive << ":\n";
    out << "  " << Column(std::string(1, kDemoDrive) + ":\\pldcfg.ini") << "names the home installation " << site.home << "\n";
    out << "  " << Column(site.home) << "home installation, version " << site.homeVersion << ": "
        << site.predefinedProducts << " predefined products, " << site.discoveryLogs << " auto-discovery logs ("
        << site.discoveryLines << " lines), the event log of the day, the server groups\n";
    for (const DemoServer& server : site.servers) {
        out << "  " << Column(server.path) << "version " << server.version << ", "
            << server.globalDefinitions + server.localDefinitions << " definitions (" << server.globalDefinitions
            << " global, " << server.localDefinitions << " local), " << server.licenses << " licences";
        if (!server.accepted)
            out << "; the distribution refuses a server of this version";
        out << "\n";
    }
    out << "Server groups of " << site.home << ":\n";
    for (const DemoGroup& group : site.groups) {
        out << "  " << Column(group.name);
        for (size_t i = 0; i < group.servers.size(); ++i)
            out << (i > 0 ? " " : "") << group.servers[i];
        out << "\n";
    }
}

void PrintNextSteps(const DemoSite& site, const std::filesystem::path& folder, std::ostream& out)
{
    const std::string home = ShellWord(site.home);
    const std::string product = ShellWord(site.productToDistribute);
    // Two of the servers the distribution accepts, and one it refuses.
    std::string targets;
    int shownTargets = 0;
    std::string refused;
    for (const DemoServer& server : site.servers) {
        // Only the first two accepted servers become --to targets. refused keeps the last refused
        // server met, so at most one refusal example is printed.
        if (server.accepted && shownTargets < 2) {
            targets += " --to " + ShellWord(server.path);
            ++shownTargets;
        } else if (!server.accepted) {
            refused = ShellWord(server.path);
        }
    }
    // Needs at least one server and one group, which LayDemoSite always makes. The first server is
    // the source in the listing and refusal examples.
    const std::string source = ShellWord(site.servers.front().path);
    const std::string drive = std::string(1, kDemoDrive) + ":";

    out << "\nReach the site as drive " << drive << " with " << site.home << " as the home installation:\n";
    out << "  export PLDDRIVES=" << ShellWord(drive + "=" + folder.string()) << " PLDHPATH=" << ShellWord(drive + "\\")
        << "\n";
    out << "Then try:\n";
    out << "  pldadd-cli list --predefined " << home << "\n";
    out << "  pldadd-cli list --autodisc " << home << "\n";
    out << "  pldadd-cli list --server " << source << "\n";
    out << "  pldadd-cli distribute --predefined " << home << " --select " << product << targets << " --licenses 3\n";
    out << "  pldadd-cli distribute --predefined " << home << " --select " << product << " --group "
        << site.groups.front().name << " --licenses 3\n";
    if (!refused.empty())
        out << "  pldadd-cli distribute --server " << source << " --to " << refused << "\n";
}

} // namespace

int RunDemoCommand(Platform& platform, const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    std::vector<std::string> folders;
    for (const std::string& arg : args) {
        // Arguments are read in order, so --help prints the usage and returns 0 unless an unknown
        // option came before it.
        if (arg == "--help" || arg == "-h") {
            out << kUsage;
            return 0;
        }
        // A lone "-" is not an option and is taken as a folder name.
        if (arg.size() > 1 && arg.front() == '-') {
            err << kPrefix << "unknown option " << arg << "\n" << kUsage;
            return 2;
        }
        folders.push_back(arg);
    }
    // An empty argument counts as naming no folder.
    if (folders.size() != 1 || folders.front().empty()) {
        err << kPrefix << (folders.empty() ? "name the folder for the site" : "name one folder for the site") << "\n"
            << kUsage;
        return 2;
    }

    std::error_code error;
    // Drops "." and ".." parts, so messages and the drive mapping use one spelling of the path.
    std::filesystem::path folder = std::filesystem::absolute(folders.front(), error).lexically_normal();
    if (error) {
        err << kPrefix << "cannot tell where " << folders.front() << " is: " << error.message() << "\n";
        return 1;
    }
    // A trailing separator leaves an empty filename: "/tmp/site/" becomes "/tmp/site", while the
    // root "/" stays as it is.
    if (!folder.has_filename() && folder.has_parent_path() && folder != folder.root_path())
        folder = folder.parent_path();
    if (const std::string problem = FolderProblem(platform.files, folder); !problem.empty()) {
        err << kPrefix << problem << "\n";
        return 1;
    }

    // LayDemoSite throws at the first thing it cannot write; whatever it laid before that stays in
    // the folder.
    try {
        const DemoSite site = LayDemoSite(platform, folder);
        PrintSite(site, folder, out);
        PrintNextSteps(site, folder, out);
    } catch (const std::exception& e) {
        err << kPrefix << e.what() << "\n";
        return 1;
    }
    // If writing the summary to out failed, the run reports 1 even though the site was laid.
    return out ? 0 : 1;
}

} // namespace pld
