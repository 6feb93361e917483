#include "DemoSite.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "DemoData.h"
#include "app/AdministrationLibrary.h"
#include "app/CServerGroupList.h"
#include "app/DuplicatePreference.h"
#include "distribute/DistributionRun.h"
#include "distribute/EnterpriseId.h"
#include "distribute/LicenseFiles.h"
#include "distribute/ServerEvent.h"
#include "distribute/SessionRecord.h"
#include "model/CAppDefList.h"
#include "model/CDateFormat.h"
#include "model/DefinitionsLayout.h"
#include "platform/Clock.h"
#include "platform/DbaseTableWriter.h"
#include "platform/DriveTable.h"
#include "platform/FileSystem.h"
#include "platform/PathResolver.h"
#include "platform/Platform.h"
#include "platform/Profile.h"
#include "platform/ProfileFiles.h"
#include "platform/RegionalSettings.h"
#include "platform/ServerFiles.h"
#include "platform/Text.h"
#include "sources/PredefinedList.h"

namespace pld {

namespace {

// Every date and licence key of the site comes from these, so that two sites are alike.
constexpr LocalDateTime kDemonstrationDay{1999, 3, 15, 10, 0, 0, 0};
constexpr std::uint32_t kRandomSeed = 1999;

constexpr std::string_view kHomeFolder = "HOME";
constexpr std::string_view kHomeVersion = "2.9";
constexpr std::string_view kHomeLocation = "Headquarters;HQ01";
constexpr std::string_view kProductTable = "SYSTEM\\PRODLIST.DBF";

struct ServerPlan {
    std::string_view folder;
    std::string_view version;
    std::string_view location;
    int duplicateLocal; // DuplicatePreference
    int localDefinitions;
};
constexpr std::array<ServerPlan, 4> kServers = {{
    {"NORTH", "2.7", "North Office;NO01", kDuplicateNoOverwrite, 2},
    {"SOUTH", "2.8", "South Office;SO01", kDuplicateNone, 3},
    {"EAST", "2.9", "East Office;EA01", kDuplicateAsk, 4},
    {"LEGACY", "2.5", "Archive Room;AR01", kDuplicateNone, 3},
}};

// Positions in DemoProducts() of what HOME distributed to every server it could; the suite
// groups the first three.
constexpr std::array<size_t, 4> kGlobalProducts = {0, 1, 3, 23};
constexpr size_t kSuiteMembers = 3;
constexpr std::string_view kSuiteName = "Quillwork Office Set";
// Each server's own definitions take the next products of this walk, none of them global.
constexpr size_t kFirstLocalProduct = 50;
constexpr size_t kLocalProductStep = 17;
// A product that no server holds, for the example commands.
constexpr size_t kProductToDistribute = 5;

// Auto-discovery: the logs of the days before the demonstration day, each from a few
// workstations that overlap with the next day's, so that lines repeat across logs.
constexpr int kDiscoveryDays = 4;
constexpr int kWorkstationsPerDay = 5;
constexpr int kNewWorkstationsPerDay = 3;
// Every this many products, one is installed on the workstations.
constexpr size_t kInstalledProductStep = 8;
constexpr std::string_view kInstallerLine = "C:\\TEMP\\INSTALL;SETUP.EXE;19980115;73728;Setup;(no class);;;;0000";

constexpr std::string_view kEventSource = "PLDADD Utility";
constexpr std::string_view kSiteCreatedEvent = "Demonstration site created";
constexpr int kEventRecordSize = 280;

std::string DrivePath(std::string_view relative)
{
    return std::string(1, kDemoDrive) + ":\\" + std::string(relative);
}

// The demonstration day for every date the writers take, and the clock never waits.
class DemonstrationClock : public Clock {
public:
    LocalDateTime Now() override { return kDemonstrationDay; }
    void Sleep(std::chrono::milliseconds /*duration*/) override {}
};

// The caller's file system and prompts, with the site's folder as drive F:, the
// demonstration day and a fixed seed.
class SitePlatform {
public:
    SitePlatform(Platform& host, const std::filesystem::path& folder)
        : m_drives(DrivesFor(folder)),
          m_paths(m_drives, host.files),
          m_serverFiles(m_paths, host.files),
          m_profileFiles(host.files),
          m_profile(m_profileFiles, m_paths),
          m_platform{host.files, m_paths, m_serverFiles, m_profile, host.prompts, m_clock, m_random}
    {
        m_random.Seed(kRandomSeed);
    }
    SitePlatform(const SitePlatform&) = delete;
    SitePlatform& operator=(const SitePlatform&) = delete;

    Platform& Get() { return m_platform; }
    ProfileFiles& ProfileEngine() { return m_profileFiles; }

private:
    static DriveTable DrivesFor(const std::filesystem::path& folder)
    {
        DriveTable drives;
        if (!drives.Map(kDemoDrive, folder))
            throw std::runtime_error(folder.string() + " cannot be reached as drive F:");
        return drives;
    }

    DriveTable m_drives;
    PathResolver m_paths;
    ServerFiles m_serverFiles;
    ProfileFiles m_profileFiles;
    Profile m_profile;
    DemonstrationClock m_clock;
    RandomSource m_random;
    Platform m_platform;
};

// The site's folder with every folder above it that is missing.
void CreateSiteFolder(FileSystem& files, const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> missing;
    for (std::filesystem::path at = folder; !files.Status(at); at = at.parent_path()) {
        missing.push_back(at);
        if (at == at.parent_path())
            break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (!files.CreateDirectory(*it))
            throw std::runtime_error("cannot create the folder " + it->string());
    }
}

void CreateFolder(Platform& platform, std::string_view path)
{
    if (!platform.files.CreateDirectory(platform.paths.Resolve(path)))
        throw std::runtime_error("cannot create the folder " + std::string(path));
}

void WriteFile(Platform& platform, std::string_view path, std::string_view bytes)
{
    if (!platform.files.ReplaceFile(platform.paths.Resolve(path), bytes))
        throw std::runtime_error("cannot write " + std::string(path));
}

// A server (or the home installation) with its SYSTEM and LOGS folders and its identity.
std::string LayServer(Platform& platform, std::string_view folder, std::string_view version, std::string_view location)
{
    const std::string directory = DrivePath(folder);
    CreateFolder(platform, directory);
    CreateFolder(platform, JoinPath(directory, "SYSTEM"));
    CreateFolder(platform, JoinPath(directory, "LOGS"));
    const std::string ini = JoinPath(directory, kServerIniName);
    platform.profile.WriteString(ini, kServerSection, kVersionKey, version);
    platform.profile.WriteString(ini, kServerSection, "Location", location);
    return directory;
}

DbaseTableWriter ProductTable(const std::vector<DemoProduct>& products)
{
    DbaseTableWriter table({
        {"PLATFORM", 'N', 1},    {"PROD_NAME", 'C', 40},  {"MODEL", 'C', 20},     {"MANU_NAME", 'C', 30},
        {"FILENAME", 'C', 12},   {"EARLYTERM", 'L', 1},   {"MINSIZE", 'N', 10},   {"MAXSIZE", 'N', 10},
        {"MINDATE", 'D', 8},     {"MAXDATE", 'D', 8},     {"WNDTITLE", 'C', 40},  {"WNDCLASS", 'C', 30},
        {"VIPRODNAME", 'C', 40}, {"VIMANUNAME", 'C', 40}, {"VIVERSION", 'C', 20},
    });
    for (const DemoProduct& p : products) {
        table.AddRow({
            {"PLATFORM", std::to_string(p.platform)},
            {"PROD_NAME", p.name},
            {"MODEL", p.model},
            {"MANU_NAME", p.maker},
            {"FILENAME", p.fileName},
            {"EARLYTERM", p.earlyTermination ? "T" : "F"},
            {"MINSIZE", std::to_string(p.minSize)},
            {"MAXSIZE", std::to_string(p.maxSize)},
            {"MINDATE", p.minDate},
            {"MAXDATE", p.maxDate},
            {"WNDTITLE", p.windowTitle},
            {"WNDCLASS", p.windowClass},
            {"VIPRODNAME", p.name},
            {"VIMANUNAME", p.maker},
            {"VIVERSION", p.version},
        });
    }
    return table;
}

// The definition the predefined list made of a product.
CAppDef& Predefined(const CAppDefList& list, const DemoProduct& product)
{
    for (int i = 1; i <= list.GetCount(); ++i) {
        if (list.GetAt(i)->m_strFileName == product.fileName)
            return *list.GetAt(i);
    }
    throw std::runtime_error("the predefined list does not offer " + product.fileName);
}

// A copy of a product as one workstation's agent reports it: copies differ in size, date and
// folder from one workstation to the next, so that the definitions made of them merge ranges.
std::string DiscoveredLine(const DemoProduct& product, int workstation)
{
    const std::string line = ToUpperAscii(product.name.substr(0, product.name.find(' ')));
    std::string directory = product.platform == 1 ? "C:\\" + line.substr(0, 8) : "C:\\PROGRAMS\\" + line;
    if (workstation % 4 == 3)
        directory = "\\\\APPSRV\\APPS\\" + line;
    const long size = (product.minSize > 0 ? product.minSize : 49152L) + workstation % 3 * 1024L;
    const std::string& released = product.minDate.empty() ? product.maxDate : product.minDate;
    const std::string date = released.empty() ? "19980601"
                                              : std::to_string(LeadingInteger(released.substr(0, 4)) - workstation % 2) +
                                                    released.substr(4);
    return directory + ";" + product.fileName + ";" + date + ";" + std::to_string(size) + ";" +
           (product.windowTitle.empty() ? "(no window)" : product.windowTitle) + ";" +
           (product.windowClass.empty() ? "(no class)" : product.windowClass) + ";" + product.name + ";" +
           product.maker + ";" + product.version + ";0409";
}

// The auto-discovery logs of the home installation; returns the number of lines written.
size_t WriteDiscoveryLogs(Platform& platform, const std::string& home, const std::vector<DemoProduct>& products)
{
    size_t lines = 0;
    for (int day = 0; day < kDiscoveryDays; ++day) {
        const std::string date = YearMonthDay(kDemonstrationDay.year, kDemonstrationDay.month,
                                              kDemonstrationDay.day - kDiscoveryDays + day);
        std::string log;
        const auto add = [&](int workstation, std::string_view discovered) {
            log += Format("%s;08:%02d:00;U%03d;WS%03d;1;", date, workstation, 100 + workstation, workstation) +
                   std::string(discovered) + "\r\n";
            ++lines;
        };
        for (int workstation = 1 + day * kNewWorkstationsPerDay;
             workstation <= day * kNewWorkstationsPerDay + kWorkstationsPerDay; ++workstation) {
            for (size_t p = kInstalledProductStep / 2; p < products.size(); p += kInstalledProductStep) {
                if ((p / kInstalledProductStep + static_cast<size_t>(workstation)) % 3 != 0)
                    add(workstation, DiscoveredLine(products[p], workstation));
            }
            if (workstation % 2 == 1)
                add(workstation, kInstallerLine);
        }
        WriteFile(platform, JoinPath(JoinPath(home, "LOGS"), date + ".DEF"), log);
    }
    return lines;
}

// The home installation's own event of the day, in the format of its version.
void WriteSiteCreatedEvent(Platform& platform, const AdministrationLibrary& library, const std::string& home)
{
    const std::string event = SessionDateText(kDemonstrationDay) + ";" + SessionTimeText(kDemonstrationDay) + ";;;;;" +
                              std::string(kEventSource) + ";" + std::string(kSiteCreatedEvent) + ";";
    const std::string log = JoinPath(JoinPath(home, "LOGS"), YearMonthDay(kDemonstrationDay.year, kDemonstrationDay.month,
                                                                        kDemonstrationDay.day) + ".LOG");
    const std::string locationName(kHomeLocation.substr(0, kHomeLocation.find(';')));
    if (!library.WriteEvent(platform.paths.Resolve(log), locationName, event, kEventRecordSize))
        throw std::runtime_error("cannot write the event log " + log);
}

unsigned int LicenseCount(int number, size_t server)
{
    return static_cast<unsigned int>(2 + (number * 3 + static_cast<int>(server)) % 9);
}

void GiveLicenses(CAppDef& definition, const std::string& server, unsigned int count)
{
    definition.m_astrLicenseServers.push_back(server);
    definition.m_anLicenseCounts.push_back(count);
}

// A suite code as the Define Suite dialog draws it: SUITE and up to three digits.
std::string SuiteCode(RandomSource& random)
{
    const std::string number = std::to_string(random.Next());
    return "SUITE" + number.substr(number.size() > 3 ? number.size() - 3 : 0);
}

// The home installation: pldcfg.ini naming it, its settings, predefined table, auto-discovery
// logs and event log. The server groups come last, once the servers are there.
DemoSite LayHome(Platform& platform, const AdministrationLibrary& library, const std::vector<DemoProduct>& products)
{
    DemoSite made;
    made.home = LayServer(platform, kHomeFolder, kHomeVersion, kHomeLocation);
    made.homeVersion = kHomeVersion;
    platform.profile.WriteString(DrivePath("pldcfg.ini"), "Pellucidor", "Directory", made.home);
    platform.profile.WriteString(JoinPath(made.home, kServerIniName), kServerSection, "AppDefDuplicateGlobal",
                                 DuplicatePreferenceWord(kDuplicateBackupOverwrite));

    const std::string table = JoinPath(made.home, kProductTable);
    if (!ProductTable(products).WriteTo(platform.files, platform.paths.Resolve(table)))
        throw std::runtime_error("cannot write " + table);
    made.predefinedProducts = products.size();
    made.discoveryLogs = kDiscoveryDays;
    made.discoveryLines = WriteDiscoveryLogs(platform, made.home, products);
    WriteSiteCreatedEvent(platform, library, made.home);
    return made;
}

// What HOME distributed to every server it could: some predefined products and a suite of
// the first of them, each with its enterprise identifier.
std::vector<CAppDef*> MakeGlobals(Platform& platform, const CAppDefList& predefined, const std::string& homeIni,
                                  CAppDef& suite)
{
    std::vector<CAppDef*> globals;
    for (const size_t product : kGlobalProducts)
        globals.push_back(&Predefined(predefined, DemoProducts()[product]));
    suite.m_strType = "S";
    suite.m_strName = kSuiteName;
    suite.m_strCode = SuiteCode(platform.random);
    for (size_t member = 0; member < kSuiteMembers; ++member)
        suite.m_astrComponents[member] = globals[member]->m_strCode;
    globals.push_back(&suite);
    for (CAppDef* global : globals)
        global->m_strEnterpriseId = NewEnterpriseId(platform.profile, homeIni);
    return globals;
}

// One metering server with its definitions (numbered from 1 in order), their licence and
// queue files, and the event of the day.
DemoServer LayMeteringServer(Platform& platform, const AdministrationLibrary& library, size_t position,
                             const std::vector<CAppDef*>& globals, const std::vector<CAppDef*>& locals)
{
    const ServerPlan& plan = kServers[position];
    DemoServer server;
    server.path = LayServer(platform, plan.folder, plan.version, plan.location);
    server.version = plan.version;
    server.accepted = !IsVersionBelow(plan.version, kOldestWritableVersion);
    const std::string ini = JoinPath(server.path, kServerIniName);
    if (plan.duplicateLocal != kDuplicateNone)
        platform.profile.WriteString(ini, kServerSection, "AppDefDuplicateLocal",
                                     DuplicatePreferenceWord(plan.duplicateLocal));

    std::vector<CAppDef*> definitions;
    if (server.accepted)
        definitions = globals;
    server.globalDefinitions = static_cast<int>(definitions.size());
    server.localDefinitions = static_cast<int>(locals.size());
    definitions.insert(definitions.end(), locals.begin(), locals.end());

    SessionRecord session(platform);
    int number = 0;
    for (CAppDef* definition : definitions) {
        ++number;
        // As the criteria page leaves them when the administrator unchecks generic criteria:
        // the product's sizes, dates and version block.
        definition->m_bGenericCriteria = 0;
        definition->m_bUseVersionBlock = 1;
        GiveLicenses(*definition, server.path, LicenseCount(number, position));
        definition->WriteToServer(platform.profile, session, ini, number);
        const LicenseWriteResult licenses = WriteLicenses(platform, session, *definition, server.path, {},
                                                          definition->m_strCode, LicenseRecordSize(plan.version));
        if (licenses.codeRefused || licenses.count != LicenseCount(number, position))
            throw std::runtime_error("cannot write the licences of " + definition->m_strName + " to " + server.path);
        server.licenses += licenses.count;
    }
    platform.profile.WriteString(ini, kServerSection, "Applications", std::to_string(number));
    if (!WriteServerEvent(platform, library, server.path))
        throw std::runtime_error("cannot write the event log of " + server.path);
    return server;
}

// "Demo" holds the servers the distribution accepts and is the last one selected; "All"
// holds every server.
std::vector<DemoGroup> SaveGroups(Platform& platform, const std::string& homeIni, const std::vector<DemoServer>& servers)
{
    DemoGroup demo{"Demo", {}};
    DemoGroup all{"All", {}};
    for (const DemoServer& server : servers) {
        if (server.accepted)
            demo.servers.push_back(server.path);
        all.servers.push_back(server.path);
    }
    CServerGroupList list(platform);
    for (const DemoGroup* group : {&demo, &all}) {
        CServerGroup* stored = list.Add(group->name);
        if (stored == nullptr)
            throw std::runtime_error("cannot make the server group " + group->name);
        stored->m_astrServers = group->servers;
    }
    list.Find(demo.name)->m_nDuplicate = kDuplicateBackupOverwrite;
    if (!list.Save(homeIni, demo.name))
        throw std::runtime_error("cannot save the server groups in " + homeIni);
    return {demo, all};
}

} // namespace

DemoSite LayDemoSite(Platform& host, const std::filesystem::path& folder)
{
    // The event logs and the licence records are the administration library's formats.
    const std::unique_ptr<AdministrationLibrary> library = AdministrationLibrary::LoadForRun(host.prompts);
    if (!library)
        throw std::runtime_error("the administration library " + std::string(kAdministrationLibraryName) +
                                 " cannot be loaded");

    CreateSiteFolder(host.files, folder);
    SitePlatform site(host, folder);
    Platform& platform = site.Get();
    const std::vector<DemoProduct>& products = DemoProducts();
    ProfileFiles::Batch batch(site.ProfileEngine());

    DemoSite made = LayHome(platform, *library, products);
    const std::string homeIni = JoinPath(made.home, kServerIniName);

    // Every server's definitions are what the home installation's predefined list makes of
    // the products.
    RegionalSettings settings;
    settings.dateSeparator = "/";
    settings.dateOrder = "0";
    CDateFormat dateFormat;
    dateFormat.Init(settings);
    CAppDefList predefined(platform, dateFormat);
    LoadPredefined(predefined, platform, dateFormat, homeIni, made.home);
    if (predefined.GetCount() != static_cast<int>(products.size()))
        throw std::runtime_error("the predefined list of " + made.home + " does not read back");
    made.productToDistribute = Predefined(predefined, products[kProductToDistribute]).m_strName;

    CAppDef suite;
    const std::vector<CAppDef*> globals = MakeGlobals(platform, predefined, homeIni, suite);
    size_t nextLocal = kFirstLocalProduct;
    for (size_t position = 0; position < kServers.size(); ++position) {
        std::vector<CAppDef*> locals;
        for (int local = 0; local < kServers[position].localDefinitions; ++local, nextLocal += kLocalProductStep)
            locals.push_back(&Predefined(predefined, products[nextLocal % products.size()]));
        made.servers.push_back(LayMeteringServer(platform, *library, position, globals, locals));
    }
    made.groups = SaveGroups(platform, homeIni, made.servers);
    if (!batch.Commit())
        throw std::runtime_error("cannot write the settings files of the site");
    return made;
}

} // namespace pld
