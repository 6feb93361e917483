#include "distribute/ServerEvent.h"

#include <string>

#include "app/AdministrationLibrary.h"
#include "distribute/LicenseFiles.h"
#include "distribute/SessionRecord.h"
#include "model/DefinitionsLayout.h"
#include "model/NextToken.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/PathResolver.h"
#include "platform/Platform.h"
#include "platform/Profile.h"
#include "platform/ServerFiles.h"
#include "platform/Text.h"

namespace pld {

namespace {

constexpr std::string_view kLocationKey = "Location";
// Servers before this version keep a log per location and day and take shorter records.
constexpr std::string_view kDailyLogVersion = "2.8";
constexpr int kOldEventRecordSize = 250;
constexpr int kEventRecordSize = 280;
constexpr std::string_view kEventSource = "PLDADD Utility";
constexpr std::string_view kEventText = "Application Definitions Distributed";
// What the library does with a server's log, on the host's files and so beside the file
// system: open or create it, lock it, write the record, close it.
constexpr int kEventLogOperations = 4;

std::string LogFolder(std::string_view serverDirectory)
{
    return JoinPath(serverDirectory, "LOGS");
}

} // namespace

bool WriteServerEvent(Platform& platform, const AdministrationLibrary& library, std::string_view serverDirectory)
{
    const std::string serverIni = JoinPath(serverDirectory, kServerIniName);
    std::string location = platform.profile.GetString(serverIni, kServerSection, kLocationKey);
    const std::string locationName = NextToken(location, ";");
    const std::string locationCode = NextToken(location, ";");
    const bool oldFormat = IsVersionBelow(platform.profile.GetString(serverIni, kServerSection, kVersionKey),
                                          kDailyLogVersion);
    // The location code becomes part of an old server's log name: it must not lead out of LOGS.
    if (oldFormat && !locationCode.empty() && !IsSafeFileCode(locationCode))
        return false;

    const LocalDateTime now = platform.clock.Now();
    std::string date = SessionDateText(now);
    std::string logName;
    if (oldFormat) {
        date.erase(0, 2); // a two-digit year
        logName = Format("%.2d%.2d%.2d%s.LOG", now.year % 100, now.month, now.day, locationCode);
    } else {
        logName = Format("%.4d%.2d%.2d.LOG", now.year, now.month, now.day);
    }
    const std::string logFile = JoinPath(LogFolder(serverDirectory), logName);
    const std::string event = date + ";" + SessionTimeText(now) + ";;;;;" + std::string(kEventSource) + ";" +
                              std::string(kEventText) + ";";
    const std::filesystem::path hostFile = platform.paths.Resolve(logFile);
    platform.files.NoteOperationsBeside(kEventLogOperations);
    return library.WriteEvent(hostFile, locationName, event, oldFormat ? kOldEventRecordSize : kEventRecordSize);
}

bool HasEventLogFolder(Platform& platform, std::string_view serverDirectory)
{
    return platform.serverFiles.IsDirectory(LogFolder(serverDirectory));
}

} // namespace pld
