/*
 * Reads the command-line options that name where definitions come from and loads that source into
 * a CAppDefList, acting for the wizard's source and choose pages. TakeSourceOption fills a
 * DefinitionSourceChoice one option at a time, and CheckSourceChoice then checks the options
 * together. LoadDefinitionSource sets the application's current server, gives the list a
 * ServerDefinitionSources and loads it. A program file is taken as a path of its own; every other
 * kind needs a server directory that holds the server INI file.
 */
#include "SourceOptions.h"

#include <memory>
#include <optional>
#include <ostream>
#include <utility>

#include "ArgumentText.h"
#include "ConsolePrompts.h"
#include "TerminalText.h"
#include "app/CAssistantApp.h"
#include "app/ServerPathIdentity.h"
#include "model/CAppDefList.h"
#include "model/DefinitionsLayout.h"
#include "platform/ServerFiles.h"
#include "platform/Text.h"
#include "sources/BrowseForProgram.h"
#include "sources/CAutoDiscCache.h"
#include "sources/ServerDefinitionSources.h"

namespace pld {

const char* const kSourceOptionsUsage =
    "Source of the definitions, one of:\n"
    "  --server DIR        the definitions of an existing metering server\n"
    "  --predefined DIR    the predefined applications table (SYSTEM\\PRODLIST.DBF) of DIR\n"
    "  --autodisc DIR      the auto-discovered programs of DIR (LOGS\\*.DEF through\n"
    "                      SYSTEM\\AUTODISC.DAT); --refresh reads new logs first\n"
    "  --file PATH         a program file; --name NAME names it (default: its file name)\n";

namespace {

// Pairs an option with the CAppDefList source kind that it selects.
struct SourceOption {
    const char* option;
    int kind;
};

constexpr SourceOption kSourceOptions[] = {
    {"--predefined", CAppDefList::kPredefinedList},
    {"--autodisc", CAppDefList::kAutoDiscovered},
    {"--server", CAppDefList::kExistingServer},
    {"--file", CAppDefList::kBrowse},
};

// Splits at the last backslash or slash, so "C:\apps\calc.exe" and "/opt/calc.exe" both give
// "calc.exe"; a path with neither comes back whole.
std::string FileNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

bool TakeSourceOption(const std::vector<std::string>& args, size_t& i, DefinitionSourceChoice& choice,
                      std::string& problem)
{
    const std::string& option = args[i];
    // --refresh takes no value, so i stays where it is.
    if (option == "--refresh") {
        choice.refresh = true;
        return true;
    }
    const bool isName = option == "--name";
    const SourceOption* source = nullptr;
    for (const SourceOption& candidate : kSourceOptions) {
        if (option == candidate.option)
            source = &candidate;
    }
    if (!source && !isName)
        return false;
    // The option is known but its value is missing. It still returns true, so the caller reports
    // this problem rather than "unexpected argument".
    if (i + 1 == args.size()) {
        problem = option + " needs a value";
        return true;
    }
    // The ++i consumes the value, so the caller's loop goes on after it.
    const std::string& value = args[++i];
    if (isName) {
        // choice.name is set only when a name comes back.
        if (std::optional<std::string> name = NameFromArgument(value, problem))
            choice.name = std::move(*name);
    } else if (choice.kind != 0) {
        // Kind 0 means no source has been given yet, so any second source option is refused, even
        // a repeat of the same one.
        problem = "give one source only";
    } else {
        choice.kind = source->kind;
        // A server is kept as the source page keeps it; a program file as given.
        choice.path = source->kind == CAppDefList::kBrowse ? value : PickedServerPath(value);
    }
    return true;
}

std::string CheckSourceChoice(const DefinitionSourceChoice& choice)
{
    // A missing source is reported before any mismatch of --refresh or --name.
    if (choice.kind == 0)
        return "no source given (--server, --predefined, --autodisc or --file)";
    if (choice.refresh && choice.kind != CAppDefList::kAutoDiscovered)
        return "--refresh goes with --autodisc";
    if (!choice.name.empty() && choice.kind != CAppDefList::kBrowse)
        return "--name goes with --file";
    return {};
}

bool IsServerDirectory(Platform& platform, const std::string& path, std::ostream& err)
{
    if (!platform.serverFiles.IsDirectory(path)) {
        err << "pldadd-cli: cannot read the server " << TerminalText(path) << ": no such directory\n";
        return false;
    }
    // A status that is absent, or one that is a directory, both mean there is no INI file to read.
    if (const auto status = platform.serverFiles.Status(JoinPath(path, kServerIniName)); !status || status->isDirectory) {
        err << "pldadd-cli: " << TerminalText(path) << " is not a metering server: it has no " << kServerIniName
            << '\n';
        return false;
    }
    return true;
}

bool LoadDefinitionSource(CAssistantApp& app, ConsolePrompts& prompts, CAppDefList& list,
                          const DefinitionSourceChoice& choice, std::ostream& err)
{
    Platform& platform = app.GetPlatform();
    // The source kind is recorded on the application, as the wizard records it.
    app.m_nSourceMethod = choice.kind;

    if (choice.kind == CAppDefList::kBrowse) {
        // No server is named: the current server is the home installation, as at start-up.
        app.m_strCurrentServer = app.m_strHomeDirectory;
        app.m_strShortCurrentServer = app.m_strHomeDirectory;
        // The program path must exist and must not be a directory.
        const auto status = platform.serverFiles.Status(choice.path);
        if (!status || status->isDirectory) {
            err << "pldadd-cli: no program file " << TerminalText(choice.path) << '\n';
            return false;
        }
        list.ResetToBlankSlot();
        // For example, "/opt/tools/calc.exe" without --name is named "calc.exe".
        const std::string name = choice.name.empty() ? FileNameOf(choice.path) : choice.name;
        if (!BrowseForProgram(platform, list, choice.path, name)) {
            err << "pldadd-cli: could not make a definition of " << TerminalText(choice.path) << '\n';
            return false;
        }
        return true;
    }

    // The source page makes the named server the current one; groups are kept there.
    if (!IsServerDirectory(platform, choice.path, err))
        return false;
    // An existing server is loaded from this INI path; the predefined and auto-discovered kinds
    // are loaded from the directory itself.
    const std::string serverIni = JoinPath(choice.path, kServerIniName);
    // A definitions file that cannot be read would pass for one without definitions.
    if (choice.kind == CAppDefList::kExistingServer) {
        // UnreadableFile gives an empty string when nothing stands in the way.
        if (const std::string file = DefinitionsLayout(platform.profile, serverIni).UnreadableFile(); !file.empty()) {
            err << "pldadd-cli: " << TerminalText(CannotReadMessage(file)) << ".\n";
            return false;
        }
    }
    app.m_strCurrentServer = choice.path;
    app.m_strShortCurrentServer = choice.path; // there are no short names here

    auto owned = std::make_unique<ServerDefinitionSources>(platform, app.m_DateFormat, app.m_strConfigPath);
    // The reference is taken before the move, because owned is empty afterwards and the cache is
    // still needed below.
    const ServerDefinitionSources& sources = *owned;
    list.SetSources(std::move(owned));
    // A source that cannot be read says so in a message, as it does in the wizard.
    const int problemsBefore = prompts.ProblemsShown();
    // Questions are answered yes only while loading and are set back to no afterwards.
    prompts.SetAnswer(PromptAnswer::Yes);
    list.Load(choice.kind == CAppDefList::kExistingServer ? serverIni : choice.path, choice.kind, choice.refresh);
    prompts.SetAnswer(PromptAnswer::No);
    // Blanks any progress that loading left on the line before other output follows.
    prompts.Progress().Clear();
    // The cache would write what it read of the logs when the collection goes.
    if (choice.writeNothing && sources.Cache())
        sources.Cache()->Discard();
    return prompts.ProblemsShown() == problemsBefore;
}

} // namespace pld
