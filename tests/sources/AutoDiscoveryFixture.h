#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "sources/CAutoDiscCache.h"
#include "support/TempDir.h"
#include "support/TestPlatform.h"

namespace pld::test {

// One discovered program as an agent reports it; the fields of a discovered line.
struct Discovery {
    std::string directory = "C:\\APPS\\EDIT";
    std::string file = "EDITOR.EXE";
    std::string date = "19970301";
    std::string size = "102400";
    std::string title = "Acme Editor - [Untitled]";
    std::string windowClass = "AcmeEditFrame";
    std::string product = "Acme Editor";
    std::string company = "Acme Corp";
    std::string version = "4.0";
    std::string language = "0409";

    std::string Line() const
    {
        return directory + ";" + file + ";" + date + ";" + size + ";" + title + ";" + windowClass + ";" + product +
               ";" + company + ";" + version + ";" + language;
    }
};

// A server folder SRV (with its SYSTEM folder) in a temporary folder, reached through a test
// platform, with helpers to lay down auto-discovery logs and the cache file.
class AutoDiscoveryFixture : public ::testing::Test {
protected:
    AutoDiscoveryFixture() { m_dir.Write("SRV/SYSTEM/PLD.INI", "[Pellucidor]\r\n"); }

    std::string Server() const { return m_dir / "SRV"; }

    // A log line as the agents write it: five fields of their own, then the discovered line.
    static std::string LogLine(std::string_view discovered, std::string_view workstation = "WS042")
    {
        return "19980304;09:15:00;JSMITH;" + std::string(workstation) + ";1;" + std::string(discovered);
    }
    void WriteLog(std::string_view name, const std::vector<std::string>& discoveredLines)
    {
        std::string text;
        for (const std::string& line : discoveredLines)
            text += LogLine(line) + "\r\n";
        m_dir.Write("SRV/LOGS/" + std::string(name), text);
    }
    void WriteCacheFile(std::string_view bytes) { m_dir.Write("SRV/SYSTEM/AUTODISC.DAT", bytes); }
    std::string CacheFileText() const { return m_dir.Read("SRV/SYSTEM/AUTODISC.DAT"); }
    bool CacheFileExists() const { return std::filesystem::exists(m_dir.Path() / "SRV/SYSTEM/AUTODISC.DAT"); }

    static std::vector<std::string> Entries(const CAutoDiscCache& cache)
    {
        std::vector<std::string> entries;
        for (int i = 0; i < cache.GetCount(); ++i)
            entries.push_back(cache.GetEntry(i));
        return entries;
    }

    Platform& GetPlatform() { return m_platform.Get(); }
    RecordingPrompts& GetPrompts() { return m_platform.Prompts(); }

    TempDir m_dir;
    TestPlatform m_platform;
};

} // namespace pld::test
