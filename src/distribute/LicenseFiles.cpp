#include "distribute/LicenseFiles.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "distribute/LicenseSet.h"
#include "model/CAppDef.h"
#include "model/SessionSink.h"
#include "platform/Clock.h"
#include "platform/FileDescriptor.h"
#include "platform/FileSystem.h"
#include "platform/PathResolver.h"
#include "platform/Platform.h"
#include "platform/Prompts.h"
#include "platform/Text.h"

namespace pld {

namespace {

constexpr int kSmallRecordSize = 250;
constexpr int kLargeRecordThreshold = 280;
// A record and the "LN" closing its slot share the slot.
constexpr int kLargestRecordSize = PLDADM_LICENSE_SLOT_SIZE - 2;
// The header counts records in 16 bits.
constexpr unsigned int kMostRecords = PLDADM_MAX_LICENSE_RECORD;

constexpr size_t kHeaderSize = 6;
constexpr std::uint64_t kSlotEndOffset = PLDADM_LICENSE_SLOT_SIZE - 2;
constexpr std::string_view kSlotEnd = "LN";

// Fields of a licence record.
constexpr size_t kStatusOffset = 0;
constexpr size_t kKindOffset = 1;
constexpr size_t kSpacesOffset = 32;
constexpr size_t kSpacesSize = 20;
constexpr size_t kKeyOffset = 56;
constexpr size_t kIdentifierOffset = 58;
constexpr size_t kIdentifierSize = 15;
constexpr size_t kIdentifierNameSize = 8;
constexpr std::array<size_t, 2> kTextOffsets = {73, 138};
constexpr size_t kTextSize = 65;
constexpr size_t kInUseOffset = 203;
// Every field above lies within this many bytes of a record.
constexpr size_t kRecordFieldsEnd = 204;
constexpr char kDeletedStatus = 'D';

constexpr size_t kQueueFileSize = 100 * 128;

constexpr const char* kReadError = "File Read error.";
constexpr const char* kWriteError = "File Write error.";

int NormalizedRecordSize(int recordSize)
{
    return recordSize < kLargeRecordThreshold ? kSmallRecordSize : std::min(recordSize, kLargestRecordSize);
}

void PutNumber16(std::span<char> bytes, size_t offset, unsigned int value)
{
    bytes[offset] = static_cast<char>(value & 0xffu);
    bytes[offset + 1] = static_cast<char>((value >> 8) & 0xffu);
}

unsigned int GetNumber16(std::span<const char> bytes, size_t offset)
{
    return static_cast<unsigned char>(bytes[offset]) | static_cast<unsigned int>(static_cast<unsigned char>(bytes[offset + 1])) << 8;
}

// Fills the buffer from the start of the file; bytes past its end stay zero. False on a
// read error.
bool ReadFromStart(int file, std::span<char> bytes)
{
    std::fill(bytes.begin(), bytes.end(), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        const std::int64_t got = ReadAt(file, bytes.data() + done, bytes.size() - done, done);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    return true;
}

// A licence text of a record: up to its terminator, never past its field.
std::string_view LicenseText(std::span<const char> record, size_t offset)
{
    return {record.data() + offset, ::strnlen(record.data() + offset, kTextSize)};
}

bool IsBlankText(std::string_view text)
{
    return text.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        if (this != &other) {
            Close();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }

    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    void Close()
    {
        if (m_fd >= 0)
            CloseFile(std::exchange(m_fd, -1));
    }

private:
    int m_fd;
};

// The writer of one licence file: the previous file it carries licences over from, the
// library that stores the records, and the new file while it is written.
class CLicenseFile {
public:
    CLicenseFile(Platform& platform, const LicenseRecordLibrary& library, int recordSize)
        : m_platform(platform), m_library(library), m_nRecordSize(recordSize), m_record(static_cast<size_t>(recordSize))
    {
    }

    // Reads the previous file's header; a file that is missing has no records to carry, nor
    // has one that cannot be read, which is told: anything but a regular file among them.
    void OpenPrevious(const std::filesystem::path& path)
    {
        // Read here and through the library, beside the file system: its open, its header
        // and each record carried over.
        m_platform.files.NoteOperationsBeside(1);
        m_previous = FileDescriptor(OpenRegularFileForReading(path));
        if (!m_previous.IsOpen() && errno == ENOENT)
            return;
        std::array<char, kHeaderSize> header{};
        if (m_previous.IsOpen())
            m_platform.files.NoteOperationsBeside(1);
        if (!m_previous.IsOpen() || !ReadFromStart(m_previous.Get(), header)) {
            m_platform.prompts.Tell(kReadError, PromptIcon::Exclamation);
            m_previous.Close();
            return;
        }
        m_nPreviousCount = GetNumber16(header, 2);
        m_nPreviousRecordSize = GetNumber16(header, 4);
    }

    // Builds the file with `wanted` records and puts it in place of the target. The number of
    // records it holds; nothing when the file could not be written, and the target is left
    // as it was. The code names the file and its licences.
    std::optional<unsigned int> Write(const std::filesystem::path& target, std::string_view code, unsigned int wanted)
    {
        unsigned int written = 0;
        const bool replaced = m_platform.files.ReplaceFileWith(target, [&](int file) {
            m_new = file;
            MakeBlankRecord(code);
            bool complete = WriteHeader(0);
            if (m_previous.IsOpen())
                complete = complete && CarryOver(wanted, written);
            while (complete && written < wanted)
                complete = Put(++written);
            return complete;
        });
        m_new = -1;
        return replaced ? std::optional<unsigned int>(written) : std::nullopt;
    }

private:
    void MakeBlankRecord(std::string_view code)
    {
        std::fill(m_record.begin(), m_record.end(), '\0');
        m_record[kStatusOffset] = 'F';
        m_record[kKindOffset] = 'I';
        std::fill_n(m_record.begin() + kSpacesOffset, kSpacesSize, ' ');
        m_record[kInUseOffset] = 'Y';
        // The file's name up to its first ".", kept to the width of its place in the identifier.
        m_strIdentifierName = code.substr(0, std::min(code.find('.'), kIdentifierNameSize));
    }

    // Errors on the header are not reported: a file with a bad header is not put in place.
    bool WriteHeader(unsigned int count)
    {
        std::array<char, kHeaderSize> header{};
        PutNumber16(header, 0, count);
        PutNumber16(header, 2, count);
        PutNumber16(header, 4, static_cast<unsigned int>(m_nRecordSize));
        return WriteAllAt(m_new, header, 0);
    }

    // Puts, as the first new records, the old records whose licences are in use, up to `wanted`.
    bool CarryOver(unsigned int wanted, unsigned int& written)
    {
        std::vector<char> old(std::max<size_t>(m_nPreviousRecordSize, kRecordFieldsEnd));
        const std::span<char> oldRecord(old.data(), m_nPreviousRecordSize);
        for (unsigned int number = 1; number <= m_nPreviousCount && written < wanted; ++number) {
            m_platform.files.NoteOperationsBeside(1);
            m_library.GetRecord(m_previous.Get(), static_cast<int>(number), oldRecord);
            const std::string_view first = LicenseText(old, kTextOffsets[0]);
            const std::string_view second = LicenseText(old, kTextOffsets[1]);
            if (old[kStatusOffset] == kDeletedStatus || (IsBlankText(first) && IsBlankText(second)))
                continue;
            std::copy(first.begin(), first.end(), m_record.begin() + kTextOffsets[0]);
            std::copy(second.begin(), second.end(), m_record.begin() + kTextOffsets[1]);
            const bool put = Put(++written);
            for (const size_t offset : kTextOffsets)
                std::fill_n(m_record.begin() + offset, kTextSize, '\0');
            if (!put)
                return false;
        }
        return true;
    }

    bool Put(unsigned int number)
    {
        const bool header = WriteHeader(number);
        // The identifier and its terminator fill the field.
        const std::string identifier = Format("%-8s.%05u", m_strIdentifierName, number);
        std::copy_n(identifier.c_str(), kIdentifierSize, m_record.begin() + kIdentifierOffset);
        const auto random = static_cast<std::uint32_t>(m_platform.random.Next());
        PutNumber16(m_record, kKeyOffset, ((random * 22695477u + 1u) >> 16) & 0x7fffu);
        m_library.PutRecord(m_new, static_cast<int>(number), m_record);
        if (!WriteAllAt(m_new, kSlotEnd, std::uint64_t{number} * PLDADM_LICENSE_SLOT_SIZE + kSlotEndOffset)) {
            m_platform.prompts.Tell(kWriteError, PromptIcon::Exclamation);
            return false;
        }
        return header;
    }

    Platform& m_platform;
    const LicenseRecordLibrary& m_library;
    int m_nRecordSize;
    std::vector<char> m_record;
    std::string m_strIdentifierName;
    int m_new = -1; // the new file while it is written
    FileDescriptor m_previous;
    unsigned int m_nPreviousCount = 0;
    unsigned int m_nPreviousRecordSize = 0;
};

std::string ServerFile(std::string_view serverDirectory, std::string_view code, std::string_view extension)
{
    return std::string(serverDirectory) + "\\" + std::string(code) + std::string(extension);
}

} // namespace

bool IsSafeFileCode(std::string_view code)
{
    if (code.empty() || code.find("..") != std::string_view::npos)
        return false;
    return std::none_of(code.begin(), code.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return c == '\\' || c == '/' || c == ':' || byte < 0x20 || byte == 0x7f;
    });
}

int LicenseRecordSize(std::string_view version)
{
    // The version as a decimal number, in hundredths and exactly: 2.8 is 280, never 279.
    size_t at = version.find_first_not_of(" \t\r\n\v\f");
    if (at == std::string_view::npos)
        return kSmallRecordSize;
    bool negative = false;
    if (version[at] == '+' || version[at] == '-')
        negative = version[at++] == '-';
    long hundredths = 0;
    for (; at < version.size() && version[at] >= '0' && version[at] <= '9'; ++at)
        hundredths = std::min(hundredths * 10 + (version[at] - '0'), 100000L);
    hundredths *= 100;
    if (at < version.size() && version[at] == '.') {
        long scale = 10;
        for (++at; at < version.size() && version[at] >= '0' && version[at] <= '9' && scale > 0; ++at, scale /= 10)
            hundredths += (version[at] - '0') * scale;
    }
    if (negative)
        return kSmallRecordSize;
    return NormalizedRecordSize(static_cast<int>(std::min(hundredths, static_cast<long>(kLargestRecordSize))));
}

LicenseWriteResult WriteLicenses(Platform& platform, SessionSink& session, const CAppDef& definition,
                                 std::string_view serverDirectory, std::string_view previousCode,
                                 std::string_view newCode, int recordSize, std::string_view library)
{
    if (!IsSafeFileCode(newCode))
        return {0, true};
    const unsigned int wanted = std::min(
        FindLicenseCount(definition.m_astrLicenseServers, definition.m_anLicenseCounts, serverDirectory), kMostRecords);
    const std::string licenseFile = ServerFile(serverDirectory, newCode, ".LIC");

    LicenseWriteResult result;
    const LicenseRecordLibrary records(library);
    if (records.CanPutRecords()) {
        CLicenseFile file(platform, records, NormalizedRecordSize(recordSize));
        // A previous code that could lead out of the server directory names no file to read.
        if (!previousCode.empty() && IsSafeFileCode(previousCode))
            file.OpenPrevious(platform.paths.Resolve(ServerFile(serverDirectory, previousCode, ".LIC")));
        const std::optional<unsigned int> written = file.Write(platform.paths.Resolve(licenseFile), newCode, wanted);
        result.count = written.value_or(0);
        result.unwritten = !written;
    }

    // An empty queue is all zeros: reserved on the disk without writing them.
    if (!platform.files.ReplaceFileWith(platform.paths.Resolve(ServerFile(serverDirectory, newCode, ".QUE")),
                                        [](int file) { return ReserveZeros(file, kQueueFileSize); }))
        result.unwritten = true;
    session.AddLogLine(Format("Writing %u licenses to %s", result.count, licenseFile));
    return result;
}

} // namespace pld
