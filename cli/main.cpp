/*
 * Entry point of pldadd-cli. It picks the command from the first argument and hands the rest to
 * that command's function along with the standard streams. ini and demo work on the host platform
 * alone, while list, groups and distribute first start the assistant application. Help for those
 * commands is answered before any start-up, and status 2 marks a usage problem.
 */
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "ConsolePrompts.h"
#include "DemoCommand.h"
#include "DistributeCommand.h"
#include "GroupsCommand.h"
#include "IniCommand.h"
#include "ListCommand.h"
#include "SourceOptions.h"
#include "StandardStreams.h"
#include "app/CAssistantApp.h"
#include "platform/HostPlatform.h"

namespace {

constexpr const char* kUsage =
    "usage: pldadd-cli COMMAND [ARGUMENTS]\n"
    "\n"
    "Commands:\n"
    "  ini         read or write a server's INI files as the assistant does (pldadd-cli ini --help)\n"
    "  list        list the definitions of a source (pldadd-cli list --help)\n"
    "  groups      list or edit the server groups of a server (pldadd-cli groups --help)\n"
    "  distribute  write definitions to the servers of a group (pldadd-cli distribute --help)\n"
    "  demo        lay down a demonstration site (pldadd-cli demo --help)\n"
    "\n"
    "Exit status: 0 done, 1 failed or refused (the message says why), 2 wrong arguments\n"
    "(and for distribute, a server that reported an error), 3 a distribution stopped by\n"
    "Ctrl+C or SIGTERM before it reached every server.\n";

// A help flag anywhere among the command's arguments counts.
bool AsksForHelp(const std::vector<std::string>& args)
{
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h")
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    pld::UseBinaryStandardStreams();
    const std::vector<std::string> all(argv + 1, argv + argc);
    // No arguments at all is a usage error (2), although the usage text still goes to standard
    // output; asking for help returns 0.
    if (all.empty() || all[0] == "--help" || all[0] == "-h" || all[0] == "help") {
        std::cout << kUsage;
        return all.empty() ? 2 : 0;
    }
    const std::string command = all[0];
    std::vector<std::string> args(all.begin() + 1, all.end());

    // A distribution may run behind a delay per file operation, for demonstrations.
    std::chrono::milliseconds latency{};
    // The latency is read before the host is made, because HostPlatform takes it at construction.
    // With help asked for it is skipped, so help prints whatever else was given.
    if (command == "distribute" && !AsksForHelp(args) && !pld::TakeLatencyOption(args, latency, std::cerr))
        return 2;
    pld::ConsolePrompts prompts;
    pld::HostPlatform host(prompts, latency);

    if (command == "ini") {
        if (AsksForHelp(args)) {
            std::cout << pld::kIniUsage;
            return 0;
        }
        return pld::RunIniCommand(host.Get(), args, std::cout, std::cerr);
    }
    // demo gets its arguments unchecked, so any --help among them is left to it.
    if (command == "demo")
        return pld::RunDemoCommand(host.Get(), args, std::cout, std::cerr);
    if (command == "list" || command == "distribute" || command == "groups") {
        // Help needs no installation.
        if (AsksForHelp(args)) {
            if (command == "groups")
                std::cout << pld::kGroupsUsage;
            else
                std::cout << (command == "list" ? pld::kListUsage : pld::kDistributeUsage) << pld::kSourceOptionsUsage;
            return 0;
        }
        // The assistant's own start-up, without the wizard's command line.
        pld::CAssistantApp app(host.Get());
        // Start-up sees only the program name (a count of 1), so none of the command's arguments
        // reach it as wizard options.
        if (!app.Startup(pld::ProcessContext::FromHost(1, argv)))
            return 1;
        if (command == "list")
            return pld::RunListCommand(app, prompts, args, std::cout, std::cerr);
        if (command == "groups")
            return pld::RunGroupsCommand(app, prompts, args, std::cout, std::cerr);
        // The one command left here is distribute.
        return pld::RunDistributeCommand(app, prompts, args, std::cout, std::cerr);
    }
    // Any other command is a usage error and returns 2.
    std::cerr << "pldadd-cli: unknown command " << command << "\n" << kUsage;
    return 2;
}
