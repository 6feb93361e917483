#pragma once

#include <string_view>

#include "app/AdministrationLibrary.h"

namespace pld {

class CAppDef;
class SessionSink;
struct Platform;

// Whether a code can name a file "<code>.LIC" inside the server directory: not empty, no
// "\" or "/", no "..", no ":" (a drive or a stream), no control characters. Codes come
// from other servers' files and from logs, so they are checked before any file is named.
bool IsSafeFileCode(std::string_view code);

struct LicenseWriteResult {
    // Licence records in the licence file now on the server.
    unsigned count = 0;
    // The new code could not name a file in the server directory: nothing was written.
    bool codeRefused = false;
    // The licence or the queue file could not be written, and is left as it was: what holds
    // its name is a symbolic link, no regular file or read-only, or the write failed.
    bool unwritten = false;
};

// Writes "<serverDir>\<newCode>.LIC" and ".QUE" for the definition; previousCode empty when
// the code did not change. The licences of the previous file whose texts are in use are
// carried over. Both files are built as new files that take their names only when complete
// (FileSystem::ReplaceFileWith), so a server never holds half of one.
LicenseWriteResult WriteLicenses(Platform& platform, SessionSink& session, const CAppDef& definition,
                                 std::string_view serverDirectory, std::string_view previousCode,
                                 std::string_view newCode, int recordSize,
                                 std::string_view library = kAdministrationLibraryName);

// The record size of a server version: the version read as a decimal number times 100,
// truncated; below 280 it is 250. Capped at 510 so that a record and the "LN" closing its
// 512-byte slot always fit.
int LicenseRecordSize(std::string_view version);

} // namespace pld
