#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace pld {

struct Platform;

// The drive through which the demonstration site is reached, as an administrator's
// workstation reaches a file server.
inline constexpr char kDemoDrive = 'F';

// One metering server of the site as it was laid down.
struct DemoServer {
    std::string path; // F:\NORTH
    std::string version;
    int globalDefinitions = 0; // suites included
    int localDefinitions = 0;
    // Licence records in the server's licence files, all definitions together.
    unsigned int licenses = 0;
    // Whether the distribution's version gate lets the server in.
    bool accepted = false;
};

struct DemoGroup {
    std::string name;
    std::vector<std::string> servers;
};

// What LayDemoSite made.
struct DemoSite {
    std::string home; // F:\HOME
    std::string homeVersion;
    size_t predefinedProducts = 0;
    size_t discoveryLogs = 0;
    size_t discoveryLines = 0;
    std::vector<DemoServer> servers;
    std::vector<DemoGroup> groups;
    // The name under which the predefined list offers a product that no server holds yet.
    std::string productToDistribute;
};

// Lays down the demonstration site in the folder, which must be missing or empty: the
// pldcfg.ini that names the home installation F:\HOME, the home installation with its
// predefined table, auto-discovery logs, event log and server groups, and metering servers
// of versions 2.7, 2.8, 2.9 and 2.5 with definitions and licence files. Everything is written
// by the product's own writers through drive F: mapped to the folder, on a fixed day and with
// a fixed seed, so that two sites are alike. Throws std::runtime_error naming what could not
// be done.
DemoSite LayDemoSite(Platform& platform, const std::filesystem::path& folder);

} // namespace pld
