/*
 * Declares the lookup of user-visible texts by resource id and names the ids that the program
 * passes to it. The ids are plain ints, so any int may be passed. Their numbering has gaps: for
 * example, 121, 123, 150, 165 and 166 have no name here.
 */
#pragma once

namespace pld {

// The program's string table: the texts the user sees, by their resource id.
// An id without a text gives the empty string.
const char* LoadString(int id);

namespace ids {
constexpr int kWelcomeTitle = 103;
constexpr int kWelcomeIntro = 105;
constexpr int kWelcomeAsked = 106;
constexpr int kWelcomeSource = 107;
constexpr int kWelcomeServers = 108;
constexpr int kWelcomeDefinitions = 109;
constexpr int kSourceFrame = 110;
constexpr int kSourcePredefined = 111;
constexpr int kSourceAutoDiscovered = 112;
constexpr int kSourceExistingServer = 113;
constexpr int kSourceBrowse = 114;
constexpr int kSourceServerFrame = 115;
constexpr int kBrowseButton = 116;
constexpr int kHomePathVariable = 117;
// CAssistantApp::FindHomeDirectory uses kHomePathVariable as the name of an environment variable,
// and kConfigFileName as the file name it appends to that variable's path.
constexpr int kConfigFileName = 118;
constexpr int kNotAnInstallation = 119;
constexpr int kVersionTooOld = 120;
constexpr int kNoLogsDirectory = 122;
constexpr int kSelectApplicationsGroup = 124;
constexpr int kSelectAllButton = 125;
constexpr int kUnselectAllButton = 126;
constexpr int kRefreshViewButton = 127;
constexpr int kNewSuiteButton = 128;
constexpr int kGroupComboLabel = 129;
constexpr int kGroupNewButton = 130;
constexpr int kGroupRenameButton = 131;
constexpr int kGroupDeleteButton = 132;
constexpr int kIncludedServersLabel = 133;
constexpr int kServerAddButton = 134;
constexpr int kServerRemoveButton = 135;
constexpr int kServerClearButton = 136;
// There are two texts for a server that is already in the list: one with "As" in its name and one
// without.
constexpr int kAlreadyIncludedAs = 137;
constexpr int kAlreadyIncluded = 138;
constexpr int kClearListQuestion = 139;
constexpr int kDeleteGroupQuestion = 140;
// The name-in-use message is stored as two separate texts under two ids.
constexpr int kNameInUseStart = 141;
constexpr int kNameInUseEnd = 142;
constexpr int kCommaInGroupName = 143;
constexpr int kCancelWithChanges = 144;
constexpr int kApplicationsToConfigure = 145;
constexpr int kDetailsButton = 146;
constexpr int kLicensesButton = 147;
constexpr int kDistributeReady = 148;
constexpr int kCurrentSettingsLabel = 149;
constexpr int kApplicationsItem = 151;
constexpr int kNoApplicationsChosen = 152;
constexpr int kNoIncludedServer = 153;
// This is a format text: CouldNotLoadMessage fills it with the library's bare file name.
constexpr int kCouldNotLoadLibrary = 154;
constexpr int kCouldNotOpenPredefinedDatabase = 155;
constexpr int kBrowsedProgramNameCaption = 156;
constexpr int kBrowsedProgramNamePrompt = 157;
constexpr int kFileDateInvalid = 158;
constexpr int kFileSizeInvalid = 159;
constexpr int kFileNameFormatInvalid = 160;
constexpr int kFileNameExtensionInvalid = 161;
constexpr int kSelectServerTitle = 162;
constexpr int kSelectPathTitle = 163;
constexpr int kFilePathInvalid = 164;
constexpr int kTimeFieldInvalid = 167;
// These are the two time-unit texts, hour and minute.
constexpr int kUnitHour = 170;
constexpr int kUnitMinute = 171;
constexpr int kTimeRangeCaption = 172;
constexpr int kPlatformDos = 173;
constexpr int kPlatformWindows = 174;
constexpr int kDrivesNetworkAndLocal = 175;
constexpr int kDrivesNetworkOnly = 176;
constexpr int kDrivesLocalOnly = 177;
// The comparison operators are ids 178 to 182, in the order all, equal, less, greater and between.
constexpr int kOperatorAll = 178;
constexpr int kOperatorEqual = 179;
constexpr int kOperatorLess = 180;
constexpr int kOperatorGreater = 181;
constexpr int kOperatorBetween = 182;
constexpr int kVersionBlockTitle = 183;
constexpr int kNoApplicationSelected = 184;
constexpr int kFileDateCaption = 185;
constexpr int kFileSizeCaption = 186;
constexpr int kFileNameCaption = 187;
constexpr int kDirectoryPathCaption = 188;
constexpr int kCheckedOverLimit = 189;
constexpr int kDefinitionLimitReached = 190;
constexpr int kServerRequired = 192;
constexpr int kSourceServerInGroup = 193;
constexpr int kSourceServerAlone = 194;
constexpr int kSuiteNameInUse = 195;
constexpr int kSuiteComponentLimit = 196;
constexpr int kSuiteNameCharacter = 197;
constexpr int kDiscardSuitesOnBack = 198;
constexpr int kServerLimitReached = 203;
constexpr int kSelectAllOverLimit = 204;
constexpr int kLicenseTotal = 205;
constexpr int kUnlicensedApplications = 206;
constexpr int kCannotAccessServer = 207;
constexpr int kNoLocationName = 208;
constexpr int kSuiteDetailsTitle = 209;
constexpr int kApplicationDetailsTitle = 210;
constexpr int kLicenseDetailsTitle = 211;
constexpr int kNewSuiteTitle = 212;
constexpr int kRenameGroupCaption = 213;
constexpr int kRenameGroupPrompt = 214;
constexpr int kRenameApplicationCaption = 215;
constexpr int kRenameApplicationPrompt = 216;
constexpr int kAutoDiscoverFirstVisit = 217;
constexpr int kAutoDiscoverRefresh = 218;
// This is the highest id named here. It stands apart from the block that ends at 218.
constexpr int kApplicationNameSemicolon = 240;
} // namespace ids

} // namespace pld
