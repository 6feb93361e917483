#pragma once

#include <string_view>

namespace pld {

class CAppDefList;

// The sources a collection loads from besides the servers' own files: the predefined
// applications table and the auto-discovery logs. They live above the model, so the
// collection is handed them by whoever owns it, and owns them from then on (the
// auto-discovery cache is written when the collection goes).
class DefinitionSources {
public:
    virtual ~DefinitionSources() = default;

    virtual void LoadPredefined(CAppDefList& list, std::string_view serverDirectory) = 0;
    virtual void LoadAutoDiscovered(CAppDefList& list, std::string_view serverDirectory, bool refresh) = 0;
};

} // namespace pld
