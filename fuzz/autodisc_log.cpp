// Auto-discovery log files come from the agents of a whole network: any bytes at all. The
// input is laid down as the one log of a server and read by a refresh, which builds the
// definitions from what it found and writes the cache file when the cache goes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "AutoDiscFuzzChecks.h"
#include "FuzzServerSite.h"
#include "model/CAppDefList.h"
#include "sources/AutoDiscovered.h"
#include "sources/CAutoDiscCache.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static pld::fuzz::FuzzServerSite site;
    site.Lay({{"LOGS/FUZZ.DEF", std::string_view(reinterpret_cast<const char*>(data), size)}});

    std::vector<std::string> entries;
    {
        pld::CAppDefList list(site.GetPlatform(), site.DateFormat());
        std::unique_ptr<pld::CAutoDiscCache> cache;
        pld::LoadAutoDiscovered(list, cache, site.GetPlatform(), site.DateFormat(), site.Server(), true);
        entries = pld::fuzz::CacheEntries(*cache);
        // Every line found once, shown, and found again by the search.
        std::unordered_set<std::string_view> lines;
        for (const std::string& entry : entries) {
            if (entry.rfind("1;", 0) != 0 || !lines.insert(std::string_view(entry).substr(2)).second ||
                !cache->HasEntry(std::string_view(entry).substr(2)))
                std::abort();
        }
        if (list.GetCount() > cache->GetCount())
            std::abort();
    }
    pld::fuzz::CheckSavedCacheReadsBack(site, entries);
    return 0;
}
