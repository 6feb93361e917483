#pragma once

#include <string>
#include <string_view>

namespace pld {

class DefinitionsLayout;
struct Platform;

// OLDDEFS.BAK beside a server's PLD.INI: local definitions that a distribution replaces are
// appended there first. One object serves one server for one distribution: the file gets
// one dated header line before the first block. Only ever appended to, in text lines ending
// in CR LF; never through a symbolic link, never anything but a regular file.
class DefinitionsBackup {
public:
    DefinitionsBackup(Platform& platform, std::string_view serverIni);

    // Appends the server's main, W, F and C lines of the definition number, as
    // "Application<n><suffix>=<value>" whatever layout the server uses, then an empty line.
    // Lines the server lacks are left out; the E line is never backed up. False when the
    // backup could not be appended (the definition is then not backed up): the caller
    // tells it.
    bool Append(const DefinitionsLayout& layout, int number);

private:
    Platform& m_platform;
    std::string m_strFile;
    bool m_bHeaderWritten = false;
};

} // namespace pld
