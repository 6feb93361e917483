/*
 * Converts a duplicate preference to the word stored for it and back. Parsing lets the first
 * non-blank letter pick a single candidate, and the text is accepted only when all of it equals
 * that candidate's word, ignoring case.
 */
#include "app/DuplicatePreference.h"

#include "platform/Text.h"

namespace pld {

std::string_view DuplicatePreferenceWord(int preference)
{
    switch (preference) {
    case kDuplicateOverwrite: return "Overwrite";
    case kDuplicateNoOverwrite: return "No overwrite";
    case kDuplicateAsk: return "Ask";
    case kDuplicateBackupOverwrite: return "Backup-overwrite";
    default: return "";
    }
}

int ParseDuplicatePreference(std::string_view text)
{
    // Empty text and text of blanks or tabs only give kDuplicateNone here, before front() is read.
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return kDuplicateNone;
    text.remove_prefix(start);
    int candidate = kDuplicateNone;
    switch (AsciiUpper(text.front())) {
    case 'A': candidate = kDuplicateAsk; break;
    case 'B': candidate = kDuplicateBackupOverwrite; break;
    case 'N': candidate = kDuplicateNoOverwrite; break;
    case 'O': candidate = kDuplicateOverwrite; break;
    default: return kDuplicateNone;
    }
    // Example: " no overwrite" is cut to "no overwrite", picks kDuplicateNoOverwrite and matches
    // "No overwrite". "Nope" picks the same candidate but fails the whole-text comparison.
    // Trailing blanks are not skipped, so "Ask " gives kDuplicateNone.
    return EqualsIgnoreCase(text, DuplicatePreferenceWord(candidate)) ? candidate : kDuplicateNone;
}

} // namespace pld
