// The auto-discovery cache file of a server can be edited or damaged by anyone with access
// to the server. The input is laid down as that file, loaded into definitions, and written
// back after a change, which must read back the same.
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
#include "platform/Text.h"
#include "sources/AutoDiscovered.h"
#include "sources/CAutoDiscCache.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static pld::fuzz::FuzzServerSite site;
    site.Lay({{"SYSTEM/AUTODISC.DAT", std::string_view(reinterpret_cast<const char*>(data), size)}});

    std::vector<std::string> entries;
    {
        pld::CAppDefList list(site.GetPlatform(), site.DateFormat());
        std::unique_ptr<pld::CAutoDiscCache> cache;
        pld::LoadAutoDiscovered(list, cache, site.GetPlatform(), site.DateFormat(), site.Server(), false);
        // Each definition comes from an entry, and no two share a code.
        std::unordered_set<std::string> codes;
        for (int i = 1; i <= list.GetCount(); ++i) {
            const pld::CAppDef* record = list.GetAt(i);
            if (record->m_nCacheIndex < 0 || record->m_nCacheIndex >= cache->GetCount() ||
                !codes.insert(pld::ToUpperAscii(record->m_strCode)).second)
                std::abort();
        }
        if (cache->GetCount() > 0) {
            // The way the filter hides an entry.
            std::string entry = cache->GetEntry(0);
            if (!entry.empty())
                entry[0] = '0';
            cache->SetEntry(0, entry);
        }
        entries = pld::fuzz::CacheEntries(*cache);
    }
    pld::fuzz::CheckSavedCacheReadsBack(site, entries);
    return 0;
}
