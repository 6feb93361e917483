#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Prompts.h"

namespace pld {
class CAppDefList;
}

namespace pld::bench {

// Nobody is there to answer: every question gets No, every message is dropped.
class SilentPrompts : public Prompts {
public:
    PromptAnswer Show(std::string_view, PromptIcon, PromptButtons buttons, std::string_view) override
    {
        return buttons == PromptButtons::Ok ? PromptAnswer::Ok : PromptAnswer::No;
    }
    void WarningBeep() override {}
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    void PumpOneMessage() override {}
};

// The folder a benchmark works in: `given`, made if need be, or else a fresh folder
// `prefix`-XXXXXX under the system's temporary folder; nothing when none could be made.
std::optional<std::filesystem::path> WorkFolder(const std::optional<std::filesystem::path>& given,
                                                const std::string& prefix);

// Writes the bytes as the whole file, creating it or replacing what it held.
void WriteFile(const std::filesystem::path& file, std::string_view bytes);

// A licence file as a server keeps it: the header, then each record of recordSize bytes in its
// 512-byte slot closed by "LN"; each record is free ("FI") and, when text is given, holds it as
// its first licence text, so that a distribution replacing the definition carries it over.
std::string LicenseFileBytes(int records, int recordSize, std::string_view text = {});

// The definitions a benchmark distributes, as the predefined list of `home` offers them:
// Def1..DefN under the codes APP1..APPN, each selected with `licenses` licences on every server.
void AddDistributedDefinitions(CAppDefList& definitions, int count, const std::vector<std::string>& servers,
                               unsigned licenses, const std::string& home);

inline double Seconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

} // namespace pld::bench
