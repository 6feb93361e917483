#pragma once

// What the auto-discovery fuzz targets check of the cache they leave behind.
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzServerSite.h"
#include "sources/CAutoDiscCache.h"

namespace pld::fuzz {

inline std::vector<std::string> CacheEntries(const CAutoDiscCache& cache)
{
    std::vector<std::string> entries;
    for (int i = 0; i < cache.GetCount(); ++i)
        entries.push_back(cache.GetEntry(i));
    return entries;
}

// What a cache file written now holds: the same entries when read back.
inline void CheckSavedCacheReadsBack(FuzzServerSite& site, const std::vector<std::string>& expected)
{
    CAutoDiscCache reread(site.GetPlatform(), site.Server());
    reread.LoadCache();
    std::vector<std::string> written;
    for (const std::string& entry : expected) {
        if (!entry.empty())
            written.push_back(entry);
    }
    if (CacheEntries(reread) != written)
        std::abort();
}

} // namespace pld::fuzz
