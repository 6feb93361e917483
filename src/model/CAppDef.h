#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pld {

class DefinitionsLayout;
class Profile;
class SessionSink;

// The most characters a reader of a server's files takes back of one value: the profile
// reads' 256-byte buffer.
inline constexpr size_t kMostValueLength = 255;
// A name that comes back whole on its main line, after the type and platform ("P;W3X;"),
// with a code of up to eight characters after it (every numbered code has at most eight).
inline constexpr size_t kMostNameLength = kMostValueLength - 16;

// One application definition: how the agents recognise a program (or a suite of programs)
// and how they treat it. Values are held as the text the server definitions file stores:
// single-letter codes, dates as "%.2d/%.2d/%d" (month, day, year), money with two decimals.
class CAppDef {
public:
    static constexpr int kComponentCount = 20;

    CAppDef() = default;
    virtual ~CAppDef() = default;
    CAppDef& operator=(const CAppDef&) = delete;

    // A copy of the record as it stands, for work that must not see the changes made to the
    // record after it (a server written while the run goes on to the next ones).
    std::unique_ptr<CAppDef> Clone() const { return std::unique_ptr<CAppDef>(new CAppDef(*this)); }

    // One line of a definition: its suffix ("" for the main line, "F", "W", "C", "E") and
    // its value; no value deletes the line (the F and W lines of a suite).
    struct Line {
        std::string_view suffix;
        std::optional<std::string> value;
    };

    // Writes the record's lines as definition number of the server whose SYSTEM\PLD.INI
    // is given, in the layout its version asks for, and mirrors each line to the session
    // log. Corrects the record on the way (CorrectCriteria).
    // Profile writes are not checked: the caller has made sure the server is there and
    // that CanBeWritten.
    void WriteToServer(Profile& profile, SessionSink& sink, std::string_view serverIni, int number);
    // The lines of ServerLines as definition number of the layout, as they stand: neither
    // corrected nor logged. For a caller that measures what a write makes of the files.
    void WriteLines(const DefinitionsLayout& layout, int number) const;
    // What WriteToServer corrects: the licence-limit mail that does not match the mode, and
    // the size and date values that their comparison letters do not use.
    void CorrectCriteria();
    // The lines WriteToServer writes, in order, for a server of that version (old servers
    // get two-digit years); the record as it stands, without corrections.
    std::vector<Line> ServerLines(std::string_view serverVersion) const;
    // Whether a definitions file can hold every line: no value holds CR, LF or NUL.
    bool CanBeWritten(std::string_view serverVersion) const;
    // Makes the record's texts what a definitions file can hold and its readers take back:
    // every CR, LF and NUL becomes a blank (a refused line would leave a hole in a server's
    // numbering), every text keeps at most kMostValueLength characters and the name at most
    // kMostNameLength (a longer value could only grow a server's files, never be read back).
    void FitToDefinitionsFile();

    int m_bGenericCriteria = 1;
    int m_bUseVersionBlock = 0;
    std::string m_strType = "P"; // "P" program, "S" suite
    int m_nPlatform = 2;         // 1 DOS, otherwise Windows
    std::string m_strName;
    std::string m_strCode;
    int m_nReminderInitial = 30;
    int m_nReminderSubsequent = 10;
    int m_nReminderReset = 5;
    std::string m_strEarlyDetection = "E";
    std::string m_strMonitorMode; // "" or "A" metered, "P" passive, "T" LSAPI, "R"
    std::string m_strQueuing = "Q";
    std::string m_strMailUnavailable;  // "R" or ""
    std::string m_strMailUnauthorized; // "U" or ""
    std::string m_strMailLimit;        // "E" with mode "P", "R" with mode "R", else ""
    // May hold ";", so it always stands last on its line.
    std::string m_strTimesAllowed;
    // Suites only: the codes of the member definitions; "" is an empty slot.
    std::array<std::string, kComponentCount> m_astrComponents;
    std::string m_strDrives = "B"; // "B" network and local, "N" network, "L" local
    std::string m_strPath;
    std::string m_strFileName;
    std::string m_strSizeOp = "A"; // "A" all, "E" equal, "L" less, "G" greater, "B" between
    std::string m_strSizeLow;
    std::string m_strSizeHigh;
    std::string m_strDateOp = "A"; // the letters of m_strSizeOp
    std::string m_strDateLow;
    std::string m_strDateLowSecs; // seconds since 01/01/1980
    std::string m_strDateHigh;
    std::string m_strDateHighSecs;
    std::string m_strWindowTitle;
    int m_nTitlePosition = 1;
    std::string m_strWindowClass;
    std::string m_strVerProduct;
    std::string m_strVerCompany;
    std::string m_strVerVersion;
    std::string m_strVerLanguage;
    std::string m_strVerLangCode = "0000";
    std::string m_strCostPerTime = "0";
    std::string m_strCostPerAccess = "0";
    std::string m_strCostUnit = "H";
    int m_bSelected = 0;
    int m_bVisible = 1;
    int m_nCacheIndex = -1; // auto-discovery cache entry, -1 for none
    std::vector<std::string> m_astrLicenseServers;
    // One per entry of m_astrLicenseServers; a server not listed has 0.
    std::vector<unsigned int> m_anLicenseCounts;
    // Set the first time the definition is distributed; a server copy with one is global.
    std::string m_strEnterpriseId;

private:
    CAppDef(const CAppDef&) = default;
};

// The text with every CR, LF and NUL, which no definitions file can hold, made a blank, and
// cut to `most` characters.
std::string BlankUnwritable(std::string text, size_t most = std::string::npos);

} // namespace pld
