/*
 * Binds the administration library's exported functions through the dynamic loader and forwards
 * calls to them. AdministrationLibrary holds the library and its three event-log entry points for
 * the whole run, and WriteEvent drives them in the order open, put, close on one handle.
 * LicenseRecordLibrary loads the library for a single use and looks up two licence-record
 * functions, either of which may be absent, so each of its calls checks its pointer first.
 * LoadForRun reports its failures through Prompts and returns null.
 */
#include "app/AdministrationLibrary.h"

#include <algorithm>
#include <array>
#include <climits>
#include <string>
#include <utility>

#include "StringTable.h"
#include "platform/HostPath.h"
#include "platform/Prompts.h"
#include "platform/Text.h"

namespace pld {

namespace {

// This text is shown as it stands, not through the string table. It appears when the library loads
// but at least one of the three lookups fails.
constexpr const char* kFunctionsMissing = "DEBUG: Could not get all the function addresses.";

std::string CouldNotLoadMessage(std::string_view library)
{
    // The user knows the library by its file name, wherever the loader looked for it.
    return Format(LoadString(ids::kCouldNotLoadLibrary), HostPathText(HostPath(library).filename()));
}

} // namespace

AdministrationLibrary::AdministrationLibrary(DynamicLibrary library, OpenPLDLogFileFn open,
                                             PutPLDEventRecordFn put, ClosePLDLogFileFn close)
    : m_library(std::move(library)), m_open(open), m_put(put), m_close(close)
{
}

std::unique_ptr<AdministrationLibrary> AdministrationLibrary::LoadForRun(Prompts& prompts, std::string_view library)
{
    DynamicLibrary loaded = DynamicLibrary::Load(library);
    if (!loaded.IsLoaded()) {
        prompts.Tell(CouldNotLoadMessage(library), PromptIcon::Exclamation);
        return nullptr;
    }
    const auto open = loaded.Lookup<OpenPLDLogFileFn>("OpenPLDLogFile");
    const auto put = loaded.Lookup<PutPLDEventRecordFn>("PutPLDEventRecord");
    const auto close = loaded.Lookup<ClosePLDLogFileFn>("ClosePLDLogFile");
    // A single missing function is enough to refuse the whole binding.
    if (open == nullptr || put == nullptr || close == nullptr) {
        prompts.Tell(kFunctionsMissing, PromptIcon::Exclamation);
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot reach it. That is why the object is
    // created with new.
    return std::unique_ptr<AdministrationLibrary>(
        new AdministrationLibrary(std::move(loaded), open, put, close));
}

int AdministrationLibrary::OpenLog(const std::filesystem::path& logFile, std::string_view locationName) const
{
    // The library is handed a writable copy of the path and the name in a buffer of the
    // size the servers' own tools use.
    std::string path = HostPathText(logFile);
    // The buffer is zero-initialised, so the copied name always ends in a zero byte. The copy
    // takes at most size minus one bytes, and longer names are cut to that length.
    std::array<char, PLDADM_LOCATION_BUFFER> location{};
    const size_t length = std::min(locationName.size(), location.size() - 1);
    std::copy_n(locationName.begin(), length, location.begin());
    int reserved = 0;
    // The length passed counts the terminating zero. For example, the name "HQ" is passed with
    // length 3. The address of reserved is passed, but its value is never read afterwards.
    return m_open(path.data(), PLDADM_LOG_MODE_APPEND, location.data(), static_cast<int>(length) + 1, &reserved);
}

void AdministrationLibrary::PutEvent(int handle, std::string_view eventText, int recordSize) const
{
    // A string_view need not end in a zero byte, so the text is copied to get one from c_str().
    // The length is capped at INT_MAX.
    const std::string text(eventText);
    m_put(handle, text.c_str(), static_cast<int>(std::min<size_t>(text.size(), INT_MAX)), recordSize);
}

void AdministrationLibrary::CloseLog(int handle) const
{
    m_close(handle);
}

bool AdministrationLibrary::WriteEvent(const std::filesystem::path& logFile, std::string_view locationName,
                                       std::string_view eventText, int recordSize) const
{
    const int handle = OpenLog(logFile, locationName);
    // When the open fails, neither put nor close is called.
    if (handle <= 0)
        return false;
    PutEvent(handle, eventText, recordSize);
    CloseLog(handle);
    return true;
}

LicenseRecordLibrary::LicenseRecordLibrary(std::string_view library) : m_library(DynamicLibrary::Load(library))
{
    m_get = m_library.Lookup<ADMLicenseGetRecordFn>("ADMLicenseGetRecord");
    m_put = m_library.Lookup<ADMLicensePutRecordFn>("ADMLicensePutRecord");
}

void LicenseRecordLibrary::GetRecord(int file, int recordNumber, std::span<char> record) const
{
    // Zeroed here too: any library with these functions may serve, not only our own.
    std::fill(record.begin(), record.end(), '\0');
    // A buffer larger than INT_MAX cannot be passed as an int, so it is left all zeros.
    if (m_get != nullptr && record.size() <= INT_MAX)
        m_get(file, recordNumber, record.data(), static_cast<int>(record.size()));
}

void LicenseRecordLibrary::PutRecord(int file, int recordNumber, std::span<const char> record) const
{
    // The record size travels as a 16-bit number.
    if (m_put != nullptr && record.size() <= SHRT_MAX)
        m_put(file, recordNumber, record.data(), static_cast<short>(record.size()));
}

} // namespace pld
