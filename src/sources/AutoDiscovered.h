#pragma once

#include <memory>
#include <string_view>

namespace pld {

class CAppDefList;
class CAutoDiscCache;
class CDateFormat;
struct Platform;

// Fills the collection with one definition per application name found in the
// auto-discovery cache of the server directory, entries of equal name merged into the
// first. Refresh reads the new log files first (after asking); otherwise the cache file is
// read, or the logs when there is none yet.
//
// The cache is the collection's: created here on first use; a load for another server
// directory saves it and starts one for that directory, so that a server's definitions never
// come from another server's logs.
void LoadAutoDiscovered(CAppDefList& list, std::unique_ptr<CAutoDiscCache>& cache, Platform& platform,
                        const CDateFormat& dateFormat, std::string_view serverDirectory, bool refresh);

} // namespace pld
