/*
 * Builds the drive table from the host. Each present drive letter that reports a network
 * connection is mapped from its root to that remote name, then letters set in the environment
 * variable override those mappings.
 */
#include "platform/DriveTable.h"

#include "platform/HostPath.h"
#include "platform/Windows/Win32.h"

#include <cstdlib>
#include <winnetwk.h>

namespace pld {

DriveTable DriveTable::FromHost()
{
    DriveTable table;
    const DWORD drives = ::GetLogicalDrives();
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        // Bit 0 stands for A, so drive C is bit 2.
        if ((drives & (1u << (letter - 'A'))) == 0)
            continue;
        const wchar_t drive[] = {static_cast<wchar_t>(letter), L':', L'\0'};
        wchar_t networkName[kNetworkNameBuffer] = {};
        DWORD length = kNetworkNameBuffer;
        // Drives for which the query fails, such as local ones, stay unmapped.
        if (::WNetGetConnectionW(drive, networkName, &length) == NO_ERROR)
            table.Map(letter, std::filesystem::path(std::wstring(drive) + L"\\"), TextFromWide(networkName));
    }
    if (const char* value = std::getenv(kEnvironmentVariable)) {
        const DriveTable configured = Parse(value);
        for (std::size_t i = 0; i < configured.m_drives.size(); ++i) {
            if (configured.m_drives[i])
                table.m_drives[i] = configured.m_drives[i];
        }
    }
    return table;
}

} // namespace pld
