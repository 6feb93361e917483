/*
 * Helpers that set up a benchmark's inputs. WorkFolder picks or makes the folder, and WriteFile
 * puts bytes into files there. LicenseFileBytes builds the bytes of a licence file, and
 * AddDistributedDefinitions fills a definition list with numbered definitions that each carry the
 * given servers. The functions share no state and can be called in any order.
 */
#include "support/BenchSite.h"

#include <cstdio>
#include <fstream>

#include <stdlib.h>

#include "model/CAppDefList.h"

namespace pld::bench {

namespace {

constexpr std::size_t kSlotSize = 512;
constexpr std::size_t kFirstTextOffset = 73;

} // namespace

std::optional<std::filesystem::path> WorkFolder(const std::optional<std::filesystem::path>& given,
                                                const std::string& prefix)
{
    if (given) {
        std::filesystem::create_directories(*given);
        return *given;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the trailing XXXXXX inside pattern's own buffer with the name of the folder
    // it made, which is why pattern itself is returned as the path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return std::nullopt;
    }
    return pattern;
}

void WriteFile(const std::filesystem::path& file, std::string_view bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string LicenseFileBytes(int records, int recordSize, std::string_view text)
{
    // Keeps only the low 16 bits, low byte first.
    const auto number16 = [](int value) {
        return std::string{static_cast<char>(value & 0xff), static_cast<char>((value >> 8) & 0xff)};
    };
    // The header is the record count twice, then the record size, six bytes in all.
    std::string file = number16(records) + number16(records) + number16(recordSize);
    for (int record = 1; record <= records; ++record) {
        // Slot 0 holds the header, so record r starts at r * 512. With 2 records of 300 bytes,
        // record 1 fills bytes 512..811 and zeros run to 1021. "LN" takes 1022..1023, record 2
        // starts at 1024, and the file ends at 1536.
        file.resize(static_cast<std::size_t>(record) * kSlotSize, '\0');
        std::string bytes(static_cast<std::size_t>(recordSize), '\0');
        bytes.replace(0, 2, "FI");
        if (!text.empty())
            bytes.replace(kFirstTextOffset, text.size(), text);
        file += bytes;
        // A record longer than 510 bytes is cut short by this resize, so "LN" still closes its
        // slot.
        file.resize(static_cast<std::size_t>(record + 1) * kSlotSize - 2, '\0');
        file += "LN";
    }
    return file;
}

void AddDistributedDefinitions(CAppDefList& definitions, int count, const std::vector<std::string>& servers,
                               unsigned licenses, const std::string& home)
{
    definitions.ResetToBlankSlot();
    for (int i = 1; i <= count; ++i) {
        auto record = definitions.NewRecord();
        record->m_strName = "Def" + std::to_string(i);
        record->m_strCode = "APP" + std::to_string(i);
        record->m_strFileName = "APP" + std::to_string(i) + ".EXE";
        record->m_bSelected = 1;
        record->m_astrLicenseServers = servers;
        // One count per server, each equal to licenses, so both vectors have the same length.
        record->m_anLicenseCounts.assign(servers.size(), licenses);
        definitions.Add(std::move(record));
    }
    definitions.SetSourceKind(CAppDefList::kPredefinedList);
    definitions.SetSourcePath(home);
}

} // namespace pld::bench
