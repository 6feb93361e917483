#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace pld {

// Discovered lines mapped to the index of an auto-discovery cache entry, for the cache's
// search. A refresh looks up every log line of a server, millions of them, and a node-based
// map costs a chain of cache misses per lookup; this one keeps hash, line and index side by
// side in one flat table probed linearly.
//
// The lines are views: the text they point to must stay in place and unchanged while the
// index holds them.
class DiscoveredLineIndex {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    void Reserve(std::size_t count);
    // The index stored for the line, or npos.
    std::size_t Find(std::string_view line) const;
    // Stores the index for the line, unless the line already has a smaller one.
    void KeepSmallest(std::string_view line, std::size_t index);
    // Gives a line that is held another index.
    void Replace(std::string_view line, std::size_t index);
    void Erase(std::string_view line);

private:
    struct Slot {
        std::size_t hash = 0;
        std::string_view line;
        std::size_t index = npos; // npos: a free slot
    };

    // The slot holding the line, or the free slot where it would go.
    std::size_t Probe(std::string_view line, std::size_t hash) const;
    void Grow();

    std::vector<Slot> m_slots; // a power of two in size, at most half used
    std::size_t m_count = 0;
};

} // namespace pld
