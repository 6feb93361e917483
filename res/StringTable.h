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
constexpr int kNameInUseStart = 141;
constexpr int kNameInUseEnd = 142;
constexpr int kCommaInGroupName = 143;
constexpr int kCouldNotLoadLibrary = 154;
constexpr int kCouldNotOpenPredefinedDatabase = 155;
constexpr int kDefinitionLimitReached = 190;
constexpr int kLicenseTotal = 205;
constexpr int kCannotAccessServer = 207;
constexpr int kNoLocationName = 208;
constexpr int kLicenseDetailsTitle = 211;
constexpr int kAutoDiscoverFirstVisit = 217;
constexpr int kAutoDiscoverRefresh = 218;
} // namespace ids

} // namespace pld
