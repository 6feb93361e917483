#pragma once

namespace pld {

// The program's string table: the texts the user sees, by their resource id.
// An id without a text gives the empty string.
const char* LoadString(int id);

namespace ids {
constexpr int kHomePathVariable = 117;
constexpr int kConfigFileName = 118;
constexpr int kNotAnInstallation = 119;
constexpr int kVersionTooOld = 120;
constexpr int kNoLogsDirectory = 122;
constexpr int kAlreadyIncludedAs = 137;
constexpr int kAlreadyIncluded = 138;
constexpr int kCouldNotLoadLibrary = 154;
} // namespace ids

} // namespace pld
