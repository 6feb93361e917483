/*
 * Builds and reads licence files laid out as a 512-byte header, then one 290-byte record whose
 * text starts at offset 73, then padding up to 1022 bytes and a two-byte trailer.
 */
#include "support/SiteLicenses.h"

namespace pld::test {

std::string OneLicenseFile(std::string_view text)
{
    std::string file = {1, 0, 1, 0, 0x22, 0x01};
    file.resize(512, '\0');
    std::string record(290, '\0');
    record[0] = 'F';
    record.replace(73, text.size(), text);
    file += record;
    file.resize(1022, '\0');
    return file + "LN";
}

std::string FirstLicenseText(const SiteBuilder& site, const std::string& file)
{
    if (!site.Exists(file))
        return {};
    const std::string bytes = site.Read(file);
    // A file shorter than 650 bytes is taken as holding no record.
    if (bytes.size() < 512 + 73 + 65)
        return {};
    // Reads up to the first NUL after offset 585, or to the end of the file when there is none.
    return bytes.substr(512 + 73, bytes.find('\0', 512 + 73) - (512 + 73));
}

} // namespace pld::test
