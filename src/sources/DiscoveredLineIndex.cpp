/*
 * An open-addressing hash table with linear probing. Probe walks from a line's home slot (its hash
 * masked by the table size) to the slot that holds the line or to the first free slot.
 * KeepSmallest and Replace write through that slot, and Erase shifts later slots back so that a
 * probe never stops short of a line that is present. The table starts at 64 slots and doubles, so
 * its size stays a power of two and is at most half used.
 */
#include "sources/DiscoveredLineIndex.h"

#include <functional>
#include <utility>

namespace pld {

namespace {

constexpr std::size_t kFirstSize = 64;

std::size_t HashOf(std::string_view line)
{
    return std::hash<std::string_view>{}(line);
}

} // namespace

void DiscoveredLineIndex::Reserve(std::size_t count)
{
    // Twice the count keeps the table at most half used once count lines are stored. For example,
    // Reserve(100) grows 64 to 128 and then to 256.
    while (m_slots.size() < 2 * count)
        Grow();
}

std::size_t DiscoveredLineIndex::Probe(std::string_view line, std::size_t hash) const
{
    const std::size_t mask = m_slots.size() - 1;
    // The loop has no exit of its own. It ends because every caller makes sure the table exists
    // and is at most half used, so a free slot is always reached.
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = m_slots[at];
        if (slot.index == npos || (slot.hash == hash && slot.line == line))
            return at;
    }
}

std::size_t DiscoveredLineIndex::Find(std::string_view line) const
{
    if (m_count == 0)
        return npos;
    return m_slots[Probe(line, HashOf(line))].index;
}

void DiscoveredLineIndex::KeepSmallest(std::string_view line, std::size_t index)
{
    // Grows before probing, even when the line is already held. With 32 lines in 64 slots, 2 * 33
    // > 64, so the table doubles to 128 first.
    if (2 * (m_count + 1) > m_slots.size())
        Grow();
    const std::size_t hash = HashOf(line);
    Slot& slot = m_slots[Probe(line, hash)];
    if (slot.index == npos) {
        slot = {hash, line, index};
        ++m_count;
    } else if (index < slot.index) {
        slot.index = index;
    }
}

void DiscoveredLineIndex::Replace(std::string_view line, std::size_t index)
{
    if (m_count == 0)
        return;
    Slot& slot = m_slots[Probe(line, HashOf(line))];
    if (slot.index != npos)
        slot.index = index;
}

void DiscoveredLineIndex::Erase(std::string_view line)
{
    if (m_count == 0)
        return;
    const std::size_t mask = m_slots.size() - 1;
    std::size_t hole = Probe(line, HashOf(line));
    if (m_slots[hole].index == npos)
        return;
    m_slots[hole] = Slot();
    --m_count;
    // Slots after the hole whose probe started at or before the hole would now stop at the
    // hole: move each such one into it, which leaves a new hole where it was.
    for (std::size_t at = (hole + 1) & mask; m_slots[at].index != npos; at = (at + 1) & mask) {
        const std::size_t home = m_slots[at].hash & mask;
        // Distances are counted forward from just past the hole, modulo the size, so wrapping is
        // handled. With mask 63, hole 62 and a slot at 1 whose home is 63, the home distance is 0
        // and the slot distance is 2, so the slot stays put.
        const bool homeBetweenHoleAndSlot = ((home - hole - 1) & mask) <= ((at - hole - 1) & mask);
        if (!homeBetweenHoleAndSlot) {
            m_slots[hole] = std::exchange(m_slots[at], Slot());
            hole = at;
        }
    }
}

void DiscoveredLineIndex::Grow()
{
    // After the swap, `old` holds the previous slots and m_slots holds the doubled, empty table.
    std::vector<Slot> old(m_slots.empty() ? kFirstSize : 2 * m_slots.size());
    old.swap(m_slots);
    const std::size_t mask = m_slots.size() - 1;
    for (Slot& slot : old) {
        if (slot.index == npos)
            continue;
        std::size_t at = slot.hash & mask;
        while (m_slots[at].index != npos)
            at = (at + 1) & mask;
        m_slots[at] = slot;
    }
}

} // namespace pld
