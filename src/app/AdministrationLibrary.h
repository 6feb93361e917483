#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

#include "PLDADM32.h"
#include "platform/DynamicLibrary.h"

namespace pld {

class Prompts;

inline constexpr std::string_view kAdministrationLibraryName = "PLDADM32.DLL";

// The administration library as bound at start-up for the whole run: its event-log functions.
// The library argument of both bindings is a name for the loader's search or a path.
class AdministrationLibrary {
public:
    // Loads the library and its three event-log functions. On failure the user has been told
    // why and nothing comes back: the program cannot run without them.
    static std::unique_ptr<AdministrationLibrary> LoadForRun(Prompts& prompts,
                                                             std::string_view library = kAdministrationLibraryName);

    AdministrationLibrary(const AdministrationLibrary&) = delete;
    AdministrationLibrary& operator=(const AdministrationLibrary&) = delete;

    // Opens a server's event log (a host path) for appending, creating it when missing.
    // Returns a handle above 0, or 0 or less on failure.
    int OpenLog(const std::filesystem::path& logFile, std::string_view locationName) const;
    // Appends one record of recordSize bytes that holds the event text.
    void PutEvent(int handle, std::string_view eventText, int recordSize) const;
    void CloseLog(int handle) const;

    // One event: open the log and, only when that gave a handle, put the record once and
    // close once. False when the log could not be opened.
    bool WriteEvent(const std::filesystem::path& logFile, std::string_view locationName,
                    std::string_view eventText, int recordSize) const;

private:
    AdministrationLibrary(DynamicLibrary library, OpenPLDLogFileFn open, PutPLDEventRecordFn put,
                          ClosePLDLogFileFn close);

    DynamicLibrary m_library;
    OpenPLDLogFileFn m_open;
    PutPLDEventRecordFn m_put;
    ClosePLDLogFileFn m_close;
};

// The licence-record functions, loaded afresh for one licence file and released with it.
// Files are POSIX descriptors that the caller opened; the library never opens or closes them.
class LicenseRecordLibrary {
public:
    explicit LicenseRecordLibrary(std::string_view library = kAdministrationLibraryName);

    LicenseRecordLibrary(const LicenseRecordLibrary&) = delete;
    LicenseRecordLibrary& operator=(const LicenseRecordLibrary&) = delete;

    // False when the library or its put function is missing: the server then gets no
    // licence records.
    bool CanPutRecords() const { return m_put != nullptr; }

    // Reads record n (counted from 1), as many bytes as the buffer holds. Whatever cannot be
    // read, whichever library is loaded and even without its get function, comes back as zeros.
    void GetRecord(int file, int recordNumber, std::span<char> record) const;
    // Stores record n (counted from 1); its size is the size of the buffer.
    void PutRecord(int file, int recordNumber, std::span<const char> record) const;

private:
    DynamicLibrary m_library;
    ADMLicenseGetRecordFn m_get = nullptr;
    ADMLicensePutRecordFn m_put = nullptr;
};

} // namespace pld
