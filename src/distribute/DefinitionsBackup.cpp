#include "distribute/DefinitionsBackup.h"

#include "distribute/SessionRecord.h"
#include "model/DefinitionsLayout.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/PathResolver.h"
#include "platform/Platform.h"

namespace pld {

namespace {

constexpr std::string_view kBackupName = "OLDDEFS.BAK";
constexpr std::string_view kLineEnd = "\r\n";

// The folder of PLD.INI, up to and including its last backslash, then the backup's name.
std::string BackupFileBeside(std::string_view serverIni)
{
    const size_t slash = serverIni.find_last_of('\\');
    std::string file(slash == std::string_view::npos ? std::string_view() : serverIni.substr(0, slash + 1));
    file += kBackupName;
    return file;
}

} // namespace

DefinitionsBackup::DefinitionsBackup(Platform& platform, std::string_view serverIni)
    : m_platform(platform), m_strFile(BackupFileBeside(serverIni))
{
}

bool DefinitionsBackup::Append(const DefinitionsLayout& layout, int number)
{
    std::string text;
    if (!m_bHeaderWritten) {
        const LocalDateTime now = m_platform.clock.Now();
        text += '\t';
        text += SessionDateText(now);
        text += " - ";
        text += SessionTimeText(now);
        text += kLineEnd;
    }
    for (const std::string_view suffix : {"", "W", "F", "C"}) {
        const std::string value = layout.ReadLine(number, suffix);
        if (value.empty())
            continue;
        text += ApplicationKey(number, suffix) + "=" + value;
        text += kLineEnd;
        if (suffix == "C")
            text += kLineEnd;
    }
    // Header and block go in one write, so that a block never stands without its date.
    if (!m_platform.files.AppendToFile(m_platform.paths.Resolve(m_strFile), text))
        return false;
    m_bHeaderWritten = true;
    return true;
}

} // namespace pld
