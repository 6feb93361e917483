/*
 * Turns mount-table text into network mounts, one line at a time. Each line is split on blanks and
 * tabs, and only lines whose third field is a CIFS/SMB type are kept. The first two fields are
 * then decoded from the kernel's octal escapes, and the source becomes a \\SERVER\SHARE name. A
 * line is dropped when it has fewer than three fields, when its source is not a network name, or
 * when its mount point is not absolute.
 */
#include "platform/NetworkMounts.h"

#include "platform/PathText.h"

namespace pld {

namespace {

// The kernel writes blanks, tabs, newlines and backslashes in mount table fields as "\ooo".
std::string DecodeMountField(std::string_view field)
{
    const auto octal = [](char c) { return c >= '0' && c <= '7'; };
    std::string decoded;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // All three digits must lie inside the field, so i+3 must be below its size. For example,
        // "\040" gives 0*64+4*8+0 = 32, a blank. A backslash without three octal digits after it
        // is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size() && octal(field[i + 1]) && octal(field[i + 2]) &&
            octal(field[i + 3])) {
            decoded += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            decoded += field[i];
        }
    }
    return decoded;
}

std::vector<std::string_view> SplitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    // The loop runs one past the end so the last field is flushed. Runs of blanks or tabs add no
    // empty fields.
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == ' ' || line[i] == '\t') {
            if (i > start)
                fields.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    return fields;
}

bool IsNetworkShareType(std::string_view type)
{
    return type == "cifs" || type == "smb3" || type == "smbfs";
}

} // namespace

std::vector<NetworkMount> ParseNetworkMounts(std::string_view mountTable)
{
    std::vector<NetworkMount> mounts;
    std::size_t start = 0;
    while (start < mountTable.size()) {
        std::size_t end = mountTable.find('\n', start);
        if (end == std::string_view::npos)
            end = mountTable.size();
        const std::vector<std::string_view> fields = SplitFields(mountTable.substr(start, end - start));
        // Start moves past the newline; a last line with no newline ends at the table's size and
        // the loop stops.
        start = end + 1;
        // In this format the fields are source, mount point and file-system type, in that order.
        if (fields.size() < 3 || !IsNetworkShareType(fields[2]))
            continue;
        std::optional<std::string> networkName = CanonicalNetworkName(DecodeMountField(fields[0]));
        const std::filesystem::path mountPoint = DecodeMountField(fields[1]);
        if (networkName && mountPoint.is_absolute())
            mounts.push_back({std::move(*networkName), mountPoint});
    }
    return mounts;
}

} // namespace pld
