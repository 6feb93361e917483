#pragma once

#include <string>
#include <string_view>

namespace pld {

class Profile;

// Server-wide keys live in SYSTEM\PLD.INI, section Pellucidor, on every server version.
inline constexpr std::string_view kServerSection = "Pellucidor";
inline constexpr std::string_view kVersionKey = "Version";
// Relative to a server directory.
inline constexpr std::string_view kServerIniName = "SYSTEM\\PLD.INI";

// Server versions are compared as text, byte by byte ("2.10" is below "2.9"); a missing
// version is the empty text, below every threshold.
bool IsVersionBelow(std::string_view version, std::string_view threshold);

// "Application7", "Application7F": how PLD.INI names a definition line. The session log
// and the backup file name lines this way whatever layout the server uses.
std::string ApplicationKey(int number, std::string_view suffix = {});

// What the user is told of a file that UnreadableFile names: "Cannot read F:\T\SYSTEM\PLD.INI
// (no permission, or it is not a file)".
std::string CannotReadMessage(std::string_view file);

// Where one server keeps its definition lines. Servers before 2.9 keep them in PLD.INI,
// section Pellucidor, keys Application<n><suffix>; later ones in PLDAPPS.INI beside it,
// section Applications, keys <n><suffix>. Everything that reads or writes definition
// lines goes through here, so that a server is read where it was written.
class DefinitionsLayout {
public:
    // Reads Version from the server's SYSTEM\PLD.INI.
    DefinitionsLayout(Profile& profile, std::string_view serverIni);
    // For a caller that has read the version already.
    DefinitionsLayout(Profile& profile, std::string_view serverIni, std::string_view version);

    const std::string& Version() const { return m_strVersion; }
    const std::string& File() const { return m_strFile; }
    const std::string& Section() const { return m_strSection; }
    // Suffix "" for the main line, "F", "W", "C" or "E" for the others.
    std::string Key(int number, std::string_view suffix = {}) const;

    // The first of the files the definitions are read from, the server's PLD.INI and then
    // File(), that is there but cannot be read, or "". Read, it would pass for an empty file.
    std::string UnreadableFile() const;

    // "" when the line is missing (or empty, which every reader treats alike).
    std::string ReadLine(int number, std::string_view suffix = {}) const;
    void WriteLine(int number, std::string_view suffix, std::string_view value) const;
    void DeleteLine(int number, std::string_view suffix) const;
    // The definitions every reader finds: those numbered 1, 2 ... up to the first missing
    // main line, `most` at the most.
    int CountReadable(int most) const;

private:
    Profile& m_profile;
    std::string m_strServerIni;
    std::string m_strVersion;
    std::string m_strFile;
    std::string m_strSection;
    bool m_bOwnFile = false;
};

} // namespace pld
