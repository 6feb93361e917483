#pragma once

// A server folder in a temporary folder for the fuzz targets that read a server's files: they
// lay the input down as one or more of its files and run it through the program's own entry
// points.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "model/CDateFormat.h"
#include "platform/HostPath.h"
#include "platform/HostPlatform.h"
#include "platform/Prompts.h"
#include "platform/RegionalSettings.h"
#include "platform/TemporaryFiles.h"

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

class FuzzServerSite {
public:
    FuzzServerSite() : m_host(m_prompts)
    {
        const std::optional<std::filesystem::path> root =
            MakeTemporaryFolder(std::filesystem::temp_directory_path(), "pldadd-fuzz-");
        if (!root)
            std::abort();
        m_root = *root;
        std::filesystem::create_directories(m_root / "SRV" / "SYSTEM");
        std::filesystem::create_directories(m_root / "SRV" / "LOGS");
        RegionalSettings settings;
        settings.dateSeparator = "/";
        settings.dateOrder = "0";
        m_dateFormat.Init(settings);
    }
    ~FuzzServerSite()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    FuzzServerSite(const FuzzServerSite&) = delete;
    FuzzServerSite& operator=(const FuzzServerSite&) = delete;

    Platform& GetPlatform() { return m_host.Get(); }
    const CDateFormat& DateFormat() const { return m_dateFormat; }
    std::string Server() const { return HostPathText(m_root / "SRV"); }

    // Starts over with a server holding only these files (relative path, bytes).
    void Lay(const std::vector<std::pair<std::string, std::string_view>>& files)
    {
        for (const char* folder : {"SYSTEM", "LOGS"}) {
            for (const auto& entry : std::filesystem::directory_iterator(m_root / "SRV" / folder))
                std::filesystem::remove(entry.path());
        }
        for (const auto& [relative, bytes] : files) {
            std::ofstream out(m_root / "SRV" / relative, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        // A file laid again within the file system's time resolution, at the same size,
        // would pass for the cached one.
        m_host.Get().profile.Files().ForgetAll();
    }

private:
    YesPrompts m_prompts;
    HostPlatform m_host;
    CDateFormat m_dateFormat;
    std::filesystem::path m_root;
};

} // namespace pld::fuzz
