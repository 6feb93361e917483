#pragma once

#include <string>
#include <string_view>

namespace pld {

// What happens when a definition already exists on a server as a local definition.
enum DuplicatePreference : int {
    kDuplicateNone = 0,
    kDuplicateOverwrite = 1,
    kDuplicateNoOverwrite = 2,
    kDuplicateAsk = 3,
    kDuplicateBackupOverwrite = 4,
};

// The word stored for a preference; "" for none or any other value.
std::string_view DuplicatePreferenceWord(int preference);
// Leading blanks are skipped; the first letter picks the word, which the whole text must
// then equal ignoring case. Anything else gives kDuplicateNone.
int ParseDuplicatePreference(std::string_view text);

} // namespace pld
