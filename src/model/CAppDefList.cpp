/*
 * Owns the definitions collection as a vector of owned records indexed by slot, with the blank
 * record in slot 0 and m_nLast the highest index; the methods keep the vector at m_nLast + 1
 * entries. Records come in through Add, ResetToBlankSlot and Load, which hands the predefined and
 * auto-discovered kinds to the DefinitionSources given by SetSources and reads a server's
 * definitions itself. Name and code lookups compare in any letter case. When memory runs out while
 * adding, the user is shown a message through the platform's prompts and a failure value is
 * returned.
 */
#include "model/CAppDefList.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "platform/Platform.h"
#include "platform/Prompts.h"
#include "platform/Text.h"
#include "model/DefinitionsLayout.h"
#include "model/NumberedCode.h"

namespace pld {

namespace {

constexpr size_t kGrowStep = 100;

int FindInServerTable(const std::vector<std::string>& table, std::string_view text)
{
    // The scan is bounded by m_nMaxApps whatever the table's size and stops at the first empty
    // entry, so entries after a gap are never found.
    const size_t count = std::min(table.size(), static_cast<size_t>(CAppDefList::m_nMaxApps));
    for (size_t i = 0; i < count && !table[i].empty(); ++i) {
        if (EqualsIgnoreCase(table[i], text))
            return static_cast<int>(i) + 1;
    }
    return -1;
}

} // namespace

CAppDefList::CAppDefList(Platform& platform, const CDateFormat& dateFormat)
    : m_astrServerCodes(m_nMaxApps), m_astrServerNames(m_nMaxApps), m_platform(platform), m_dateFormat(dateFormat)
{
    // Room for a full server's worth of definitions from the start.
    m_apRecords.reserve(m_nMaxApps);
}

CAppDefList::~CAppDefList() = default;

std::unique_ptr<CAppDef> CAppDefList::NewRecord() const
{
    return std::make_unique<CAppDef>();
}

int CAppDefList::Add(std::unique_ptr<CAppDef> record)
{
    // Every source passes here: what a definitions file cannot hold, or its readers take
    // back, goes before anything is shown, chosen or written.
    record->FitToDefinitionsFile();
    try {
        std::unique_ptr<CAppDef> blank;
        // The first Add to an empty collection puts the blank record in slot 0, so the new record
        // lands in slot 1.
        if (m_nLast == -1)
            blank = NewRecord();
        // Make room first, so that nothing below can fail half-way.
        const size_t needed = m_apRecords.size() + (blank ? 2 : 1);
        // Capacity grows by at least 100 at a time; since room is made before any push_back,
        // neither push can throw once the blank is in, and m_nLast stays in step with the vector.
        if (needed > m_apRecords.capacity())
            m_apRecords.reserve(std::max(needed, m_apRecords.capacity() + kGrowStep));
        if (blank) {
            m_apRecords.push_back(std::move(blank));
            m_nLast = 0;
        }
        m_apRecords.push_back(std::move(record));
        ++m_nLast;
        return 1;
    } catch (const std::bad_alloc&) {
        ShowMemoryError();
        return 0;
    }
}

CAppDef* CAppDefList::GetAt(int index) const
{
    // The bound is m_nLast, not the vector's size; the two agree while the vector holds m_nLast +
    // 1 entries.
    if (index < 0 || index > m_nLast)
        return nullptr;
    return m_apRecords[static_cast<size_t>(index)].get();
}

CAppDef* CAppDefList::FindByName(std::string_view name) const
{
    for (int i = 1; i <= m_nLast; ++i) {
        CAppDef* record = GetAt(i);
        // No null check is made: slots 1 to m_nLast always hold records.
        if (EqualsIgnoreCase(record->m_strName, name))
            return record;
    }
    return nullptr;
}

void CAppDefList::RemoveByName(std::string_view name)
{
    for (int i = 1; i <= m_nLast; ++i) {
        if (EqualsIgnoreCase(GetAt(i)->m_strName, name)) {
            // Vector index and slot number are the same because slot 0 is in the vector; only the
            // first match is removed.
            m_apRecords.erase(m_apRecords.begin() + i);
            --m_nLast;
            return;
        }
    }
}

void CAppDefList::RemoveAll()
{
    m_apRecords.clear();
    // -1 means even the blank slot is gone; the next Add puts it back.
    m_nLast = -1;
}

bool CAppDefList::ResetToBlankSlot()
{
    // If the push fails, the collection stays fully empty with m_nLast at -1.
    RemoveAll();
    try {
        m_apRecords.push_back(NewRecord());
        m_nLast = 0;
        return true;
    } catch (const std::bad_alloc&) {
        ShowMemoryError();
        return false;
    }
}

void CAppDefList::Load(std::string_view path, int kind, bool refresh)
{
    switch (kind) {
    case kPredefinedList:
    case kAutoDiscovered:
        // The throw comes before anything is loaded, so the collection is unchanged.
        if (!m_pSources)
            throw std::logic_error("CAppDefList::Load: no definition sources were given to the collection");
        if (kind == kPredefinedList)
            m_pSources->LoadPredefined(*this, path);
        else
            m_pSources->LoadAutoDiscovered(*this, path, refresh);
        break;
    case kExistingServer:
        LoadFromServer(path);
        break;
    // kBrowse and any unknown kind leave the collection as it is.
    default:
        // Browsed records are added one at a time.
        break;
    }
}

void CAppDefList::SetSourcePath(std::string_view directory)
{
    m_strSourcePath = directory;
    m_strSourceIni = m_strSourcePath + "\\" + std::string(kServerIniName);
}

int CAppDefList::FindServerName(std::string_view name) const
{
    return FindInServerTable(m_astrServerNames, name);
}

int CAppDefList::FindServerCode(std::string_view code) const
{
    return FindInServerTable(m_astrServerCodes, code);
}

std::string CAppDefList::MakeUniqueCode(std::string_view stem) const
{
    std::string candidate(stem);
    int number = 0;
    for (int i = 1; i <= m_nLast; ++i) {
        // After each clash the scan restarts from slot 1, because the new candidate may match a
        // slot already passed. With codes "WORD" and NumberedCode("WORD", 1), the stem clashes,
        // then number 1 clashes, and NumberedCode("WORD", 2) is returned.
        if (EqualsIgnoreCase(GetAt(i)->m_strCode, candidate)) {
            candidate = NumberedCode(stem, ++number);
            // Set to 0 because the loop's ++i runs before the next comparison.
            i = 0; // start again from slot 1
        }
    }
    return candidate;
}

void CAppDefList::ShowMemoryError() const
{
    m_platform.prompts.Show("Memory allocation error.", PromptIcon::Stop, PromptButtons::Ok);
}

} // namespace pld
