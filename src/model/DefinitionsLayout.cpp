/*
 * Decides from a server's version which file, section and key names hold its definition lines, and
 * reads, writes and deletes those lines through Profile. The constructor fixes the file and
 * section once. Key, ReadLine, WriteLine and DeleteLine then apply that same choice to every line,
 * so one layout gives a single consistent view of one server.
 */
#include "model/DefinitionsLayout.h"

#include "platform/Profile.h"

namespace pld {

namespace {

constexpr std::string_view kOwnFileVersion = "2.9";
constexpr std::string_view kOwnFileSection = "Applications";
constexpr std::string_view kClassicKeyPrefix = "Application";

// PLD.INI without its last four characters, then APPS.INI: PLDAPPS.INI beside it.
std::string OwnFileBeside(std::string_view serverIni)
{
    // Four characters are dropped for the ".INI" ending, so "F:\T\SYSTEM\PLD.INI" becomes
    // "F:\T\SYSTEM\PLDAPPS.INI"; text shorter than four gives just "APPS.INI".
    const size_t keep = serverIni.size() >= 4 ? serverIni.size() - 4 : 0;
    std::string file(serverIni.substr(0, keep));
    file += "APPS.INI";
    return file;
}

} // namespace

bool IsVersionBelow(std::string_view version, std::string_view threshold)
{
    // A plain lexicographic comparison, so "3.0" is not below "2.9" and "2.10" is.
    return version.compare(threshold) < 0;
}

std::string ApplicationKey(int number, std::string_view suffix)
{
    std::string key(kClassicKeyPrefix);
    key += std::to_string(number);
    key += suffix;
    return key;
}

std::string CannotReadMessage(std::string_view file)
{
    return "Cannot read " + std::string(file) + " (no permission, or it is not a file)";
}

// Reads the version first and then delegates, so the layout is fixed by what PLD.INI holds at
// construction.
DefinitionsLayout::DefinitionsLayout(Profile& profile, std::string_view serverIni)
    : DefinitionsLayout(profile, serverIni, profile.GetString(serverIni, kServerSection, kVersionKey))
{
}

DefinitionsLayout::DefinitionsLayout(Profile& profile, std::string_view serverIni, std::string_view version)
    : m_profile(profile),
      m_strServerIni(serverIni),
      m_strVersion(version),
      m_bOwnFile(!IsVersionBelow(version, kOwnFileVersion))
{
    // m_bOwnFile is computed from the version parameter, so it is already set when the body
    // chooses the file and section.
    if (m_bOwnFile) {
        m_strFile = OwnFileBeside(serverIni);
        m_strSection = kOwnFileSection;
    } else {
        m_strFile = serverIni;
        m_strSection = kServerSection;
    }
}

std::string DefinitionsLayout::Key(int number, std::string_view suffix) const
{
    if (!m_bOwnFile)
        return ApplicationKey(number, suffix);
    std::string key = std::to_string(number);
    key += suffix;
    return key;
}

std::string DefinitionsLayout::UnreadableFile() const
{
    // For a server before 2.9, File() is the server's PLD.INI itself, so the same file is checked
    // twice.
    for (const std::string& file : {m_strServerIni, m_strFile}) {
        if (!m_profile.IsReadable(file))
            return file;
    }
    return {};
}

std::string DefinitionsLayout::ReadLine(int number, std::string_view suffix) const
{
    return m_profile.GetString(m_strFile, m_strSection, Key(number, suffix));
}

void DefinitionsLayout::WriteLine(int number, std::string_view suffix, std::string_view value) const
{
    m_profile.WriteString(m_strFile, m_strSection, Key(number, suffix), value);
}

void DefinitionsLayout::DeleteLine(int number, std::string_view suffix) const
{
    m_profile.DeleteKey(m_strFile, m_strSection, Key(number, suffix));
}

int DefinitionsLayout::CountReadable(int most) const
{
    int count = 0;
    // Counting stops at the first empty main line even if higher numbers exist, just as
    // LoadFromServer stops.
    while (count < most && !ReadLine(count + 1).empty())
        ++count;
    return count;
}

} // namespace pld
