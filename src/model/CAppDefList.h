#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/CAppDef.h"
#include "model/DefinitionSources.h"

namespace pld {

class CDateFormat;
class DefinitionsLayout;
struct Platform;

// The definitions of one run of the wizard. Slot 0 holds a blank record that is never shown
// or written; the definitions occupy slots 1 to m_nLast.
class CAppDefList {
public:
    enum SourceKind { kPredefinedList = 1, kAutoDiscovered = 2, kExistingServer = 3, kBrowse = 4 };
    // The definition numbers a server offers; bounds every scan of a server's definitions.
    static constexpr int m_nMaxApps = 101;

    // The date format is the user's, for the dates the sources read.
    CAppDefList(Platform& platform, const CDateFormat& dateFormat);
    virtual ~CAppDefList();
    CAppDefList(const CAppDefList&) = delete;
    CAppDefList& operator=(const CAppDefList&) = delete;

    // A record with every default.
    std::unique_ptr<CAppDef> NewRecord() const;
    // Stores the record after the last one, putting the blank slot 0 first when the
    // collection is empty. 0, with the collection unchanged, when memory runs out. The
    // record's texts are made what a definitions file holds and its readers take back
    // (CAppDef::FitToDefinitionsFile).
    int Add(std::unique_ptr<CAppDef> record);
    // The index of the last record: -1 when empty, 0 with only the blank slot.
    int GetCount() const { return m_nLast; }
    // Slot 0 to m_nLast; null outside.
    CAppDef* GetAt(int index) const;
    // The first record of slots 1 to m_nLast with this name in any letter case, or null.
    CAppDef* FindByName(std::string_view name) const;
    // Deletes that record, moving later ones down a slot; an absent name changes nothing.
    void RemoveByName(std::string_view name);
    void RemoveAll();
    // Empties the collection and puts the blank record in slot 0, as every source does
    // before it loads. False, with the message shown, when memory runs out.
    bool ResetToBlankSlot();

    // The loaders of the predefined list and of the auto-discovered definitions.
    void SetSources(std::unique_ptr<DefinitionSources> sources) { m_pSources = std::move(sources); }

    // Fills the collection from a source: the predefined list and the auto-discovered
    // definitions of the server whose directory is given (through the sources set; without
    // them those kinds throw std::logic_error), or the definitions of the server whose
    // SYSTEM\PLD.INI is given. Browsed records are added one by one.
    void Load(std::string_view path, int kind, bool refresh);
    // Reads the definitions of the server whose SYSTEM\PLD.INI is given, definition i into
    // slot i, up to the first missing number.
    void LoadFromServer(std::string_view serverIni);

    void SetSourceKind(int kind) { m_nSourceKind = kind; }
    // Also sets m_strSourceIni to the directory's SYSTEM\PLD.INI.
    void SetSourcePath(std::string_view directory);

    // 1-based position in the server tables (any letter case), or -1. The scan stops at
    // the first empty entry.
    int FindServerName(std::string_view name) const;
    int FindServerCode(std::string_view code) const;

    // The stem if no record of slots 1 to m_nLast has it as its code (any letter case),
    // else the first free of NumberedCode(stem, 1), NumberedCode(stem, 2) ...
    std::string MakeUniqueCode(std::string_view stem) const;

    std::string m_strSourceIni;
    std::string m_strServerVersion;
    int m_nSourceKind = 0;
    std::string m_strSourcePath;
    // Entry n-1 describes definition n of the server being written.
    std::vector<std::string> m_astrServerCodes;
    std::vector<std::string> m_astrServerNames;
    int m_nDuplicateMode = 0;

private:
    // A new record from the main line of definition number and the other lines of that
    // number in the layout.
    std::unique_ptr<CAppDef> ReadServerDefinition(const DefinitionsLayout& layout, int number,
                                                  std::string line) const;
    void ShowMemoryError() const;

    Platform& m_platform;
    const CDateFormat& m_dateFormat;
    // Always m_nLast + 1 entries.
    std::vector<std::unique_ptr<CAppDef>> m_apRecords;
    int m_nLast = -1;
    std::unique_ptr<DefinitionSources> m_pSources;
};

} // namespace pld
