#include "platform/Machine.h"

#include "platform/Windows/Win32.h"

#include <climits>

namespace pld {

namespace {

// The process for questions about it; an invalid handle when it is gone, or (ERROR_ACCESS_DENIED)
// when it runs under a user whose processes this one may not ask about.
OwnedHandle QueryProcess(long process)
{
    if (process <= 0 || process > LONG_MAX)
        return OwnedHandle();
    return OwnedHandle(
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, static_cast<DWORD>(process)));
}

} // namespace

std::string MachineName()
{
    wchar_t name[256] = {};
    DWORD length = 256;
    if (!::GetComputerNameExW(ComputerNameDnsHostname, name, &length))
        return {};
    return TextFromWide(std::wstring_view(name, length));
}

int SystemMajorVersion()
{
    // GetVersionEx gives what the program's manifest claims to support, not what runs.
    using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    const auto getVersion = ntdll != nullptr ? reinterpret_cast<RtlGetVersionFunction>(
                                                   reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlGetVersion")))
                                             : nullptr;
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (getVersion == nullptr || getVersion(&version) != 0)
        return 0;
    return static_cast<int>(version.dwMajorVersion);
}

long CurrentProcessId()
{
    return static_cast<long>(::GetCurrentProcessId());
}

bool ProcessRuns(long process)
{
    const OwnedHandle handle = QueryProcess(process);
    if (!handle.IsValid())
        return process > 0 && ::GetLastError() == ERROR_ACCESS_DENIED;
    return ::WaitForSingleObject(handle.Get(), 0) == WAIT_TIMEOUT;
}

// In 100-nanosecond steps since 1601, as the system records the creation of the process.
unsigned long long ProcessStartTime(long process)
{
    const OwnedHandle handle = QueryProcess(process);
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!handle.IsValid() || !::GetProcessTimes(handle.Get(), &created, &exited, &kernel, &user))
        return 0;
    return static_cast<unsigned long long>(created.dwHighDateTime) << 32 | created.dwLowDateTime;
}

} // namespace pld
