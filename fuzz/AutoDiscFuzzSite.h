#pragma once

// A server folder in a temporary folder for the auto-discovery fuzz targets: they lay the
// input down as a log or as the cache file and run it through the program's own entry points.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "model/CDateFormat.h"
#include "platform/HostPlatform.h"
#include "platform/Prompts.h"
#include "platform/RegionalSettings.h"
#include "sources/CAutoDiscCache.h"

namespace pld::fuzz {

// Says Yes to every question and has no window messages to let through.
class YesPrompts : public Prompts {
public:
    PromptAnswer Show(std::string_view, PromptIcon, PromptButtons buttons, std::string_view) override
    {
        return buttons == PromptButtons::Ok || buttons == PromptButtons::OkCancel ? PromptAnswer::Ok
                                                                                 : PromptAnswer::Yes;
    }
    void WarningBeep() override {}
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    void PumpOneMessage() override {}
};

class AutoDiscFuzzSite {
public:
    AutoDiscFuzzSite() : m_host(m_prompts)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "pldadd-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        m_root = pattern;
        std::filesystem::create_directories(m_root / "SRV" / "SYSTEM");
        std::filesystem::create_directories(m_root / "SRV" / "LOGS");
        RegionalSettings settings;
        settings.dateSeparator = "/";
        settings.dateOrder = "0";
        m_dateFormat.Init(settings);
    }
    ~AutoDiscFuzzSite()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    AutoDiscFuzzSite(const AutoDiscFuzzSite&) = delete;
    AutoDiscFuzzSite& operator=(const AutoDiscFuzzSite&) = delete;

    Platform& GetPlatform() { return m_host.Get(); }
    const CDateFormat& DateFormat() const { return m_dateFormat; }
    std::string Server() const { return (m_root / "SRV").string(); }

    // Starts over with a server holding only these files (relative path, bytes).
    void Lay(const std::vector<std::pair<std::string, std::string_view>>& files) const
    {
        for (const char* folder : {"SYSTEM", "LOGS"}) {
            for (const auto& entry : std::filesystem::directory_iterator(m_root / "SRV" / folder))
                std::filesystem::remove(entry.path());
        }
        for (const auto& [relative, bytes] : files) {
            std::ofstream out(m_root / "SRV" / relative, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
    }

    static std::vector<std::string> Entries(const CAutoDiscCache& cache)
    {
        std::vector<std::string> entries;
        for (int i = 0; i < cache.GetCount(); ++i)
            entries.push_back(cache.GetEntry(i));
        return entries;
    }

    // What a cache file written now holds: the same entries when read back.
    void CheckSavedCacheReadsBack(const std::vector<std::string>& expected)
    {
        CAutoDiscCache reread(GetPlatform(), Server());
        reread.LoadCache();
        std::vector<std::string> written;
        for (const std::string& entry : expected) {
            if (!entry.empty())
                written.push_back(entry);
        }
        if (Entries(reread) != written)
            std::abort();
    }

private:
    YesPrompts m_prompts;
    HostPlatform m_host;
    CDateFormat m_dateFormat;
    std::filesystem::path m_root;
};

} // namespace pld::fuzz
