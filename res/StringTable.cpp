/*
 * Maps numeric ids to the program's fixed English texts, such as menu labels, page titles, prompts
 * and messages. The texts sit in one constant array of id-text pairs kept in ascending id order.
 * LoadString finds a text by a binary search over that array. Nothing here changes at run time, so
 * lookups need no setup and may be made in any order. An id that is not in the array gives back an
 * empty string, not a null pointer, so a caller can always use the result as text.
 */
#include "StringTable.h"

#include <algorithm>
#include <iterator>

namespace pld {

namespace {

// One row of the table; the table is searched and ordered only by id, so the text plays no part in
// where a row goes.
struct StringEntry {
    // The search key; ids are not contiguous (102, 104 and 121 have no row, for instance), so an
    // id cannot index the array directly. Each id should appear once, since with duplicates only
    // the first in order can ever be returned.
    int id;
    // Points at a string literal with static storage, so the pointer LoadString returns stays
    // valid for the whole run and must not be freed. Placeholders such as %s and %d and the &
    // marks are stored as they are and are not expanded here.
    const char* text;
};

// Sorted by id.
constexpr StringEntry kStrings[] = {
    {101, "&About PLDADD..."},
    {103, "Pellucidor\nApplication Assistant"},
    {105, "The Pellucidor Application Assistant defines application definitions and distributes them to one or more Pellucidor servers."},
    {106, "You will be asked to select:"},
    {107, "A source from which to load application definitions."},
    {108, "A Pellucidor server or server group to receive the definitions."},
    {109, "Application definitions and licenses you wish to distribute."},
    {110, "Definition Source"},
    {111, "&Predefined Applications List"},
    {112, "Auto &Discovered Application Definitions"},
    {113, "&Existing Pellucidor Server Application Definitions"},
    {114, "Browse for &Applications"},
    {115, "Pellucidor &Server"},
    {116, "Bro&wse"},
    {117, "PLDHPATH"},
    {118, "pldcfg.ini"},
    {119, "Not a valid Pellucidor Installation."},
    {120, "Pellucidor version must be 2.0 or later."},
    {122, "LOGS directory could not be found."},
    {124, "Select &Applications"},
    {125, "&Select All"},
    {126, "&Unselect All"},
    {127, "&Refresh View"},
    {128, "New Suit&e"},
    {129, "&Select the server group to receive the application definitions:"},
    {130, "Ne&w"},
    {131, "R&ename"},
    {132, "&Delete"},
    {133, "Included Ser&vers"},
    {134, "&Add"},
    {135, "&Remove"},
    {136, "&Clear List"},
    {137, "%s\n is already included in this server group as\n%s."},
    {138, "%s\n is already included in this server group."},
    {139, "Clear ALL items from the list?"},
    {140, "Delete this Server Group?"},
    {141, "The name "},
    {142, " is already in use."},
    {143, "cannot be used in the server group name."},
    {144, "If you Cancel now, any changes made during this session will be lost.  Do you want to save the changes before cancelling this session?"},
    {145, "&Applications to Configure"},
    {146, "&Details"},
    {147, "&Licenses"},
    {148, "The Pellucidor Application Assistant has enough information to distribute application definitions to the selected server group. Select Back to review/change any settings. Otherwise, select Finish to update Pellucidor servers."},
    {149, "Current &Settings:"},
    {151, "Applications"},
    {152, "You must select applications to distribute before you can continue."},
    {153, "The \"Included servers\" listbox must contain at least 1 server path."},
    {154, "Could not load %s, which is required for this program. Terminating program."},
    {155, "Could not open the pre-defined database."},
    {156, "Application Name"},
    {157, "Enter the name for this application."},
    {158, "The file date setting is invalid or incomplete. Please enter the date in the format %s."},
    {159, "The file size setting is invalid or incomplete."},
    {160, "The file name format is invalid."},
    {161, "The file name does not contain an .EXE, .COM, .DLL, .OCX or .VBX file extension."},
    {162, "Select Pellucidor Server"},
    {163, "Select Path"},
    {164, "The file path format is invalid."},
    {167, "The time field is invalid."},
    {170, "hour"},
    {171, "minute"},
    {172, "Time Range"},
    {173, "DOS"},
    {174, "Windows (all)"},
    {175, "Network and Local"},
    {176, "Network Only"},
    {177, "Local Only"},
    {178, "All"},
    {179, "Equal to"},
    {180, "Less than"},
    {181, "Greater than"},
    {182, "Between"},
    {183, "Version Resource Block for %s"},
    {184, "No application selected"},
    {185, "File Date"},
    {186, "File Size"},
    {187, "File Name"},
    {188, "Directory Path"},
    {189, "There is a limit of 100 user defined applications allowed for each Pellucidor server. The selected server group contains a server that already has %d user defined applications. There are %d applications selected for distribution. Please reduce the count of selected applications by %d. "},
    {190, "The application definition limit for %s has been reached. No more definitions can be written to this server."},
    {192, "A valid Pellucidor Server entry is required for this source method."},
    {193, "The Source Server, \"%s\", is included in this server group. Application definitions and license files will not be distributed to this server."},
    {194, "The Source Server, \"%s\", is included in this server group. Application definitions and license files will not be distributed to this server. In order to continue, you will need to add another server to this group."},
    {195, "The application name \"%s\" is already in use. Please enter a different name for this suite."},
    {196, "The maximum number of 20 suite components has been reached."},
    {197, "This character is not allowed in the suite name."},
    {198, "All suites defined during this session will be discarded if you return to the previous page."},
    {199, "Ready"},
    {200, "Gathering distribution information..."},
    {201, "Distributing definitions..."},
    {203, "The application definition limit for %s has been reached. Definitions will not be distributed to this server. "},
    {204, "There is a limit of 100 user defined applications allowed for each Pellucidor server. The selected server group contains a server that already has %d user defined applications. You may manually select up to %d applications."},
    {205, "There are currently %d licenses assigned to this application."},
    {206, "At least one application has not been assigned licenses. Do you want to continue?"},
    {207, "Cannot distribute definitions to %s. Unable to access that server."},
    {208, "<no location name defined>"},
    {209, "Suite Details for %s"},
    {210, "Application Details for %s"},
    {211, "License Details for %s"},
    {212, "Define a New Suite"},
    {213, "Edit Server Group Name"},
    {214, "Enter new name for this server group"},
    {215, "Edit Application Name"},
    {216, "Enter new name for this application"},
    {217, "The Auto Discover source method has not been selected before. We will need to process the Auto Discover log files. This could take some time. Do you want to continue anyway?"},
    {218, "Refreshing the Auto Discover source can take some time. Do you want to continue anyway?"},
    {240, "The character \";\" cannot be used in the application name. Please enter a different name."},
};

} // namespace

// Looks up the text for an id in a logarithmic number of comparisons; the result is never null.
const char* LoadString(int id)
{
    // std::lower_bound needs kStrings sorted ascending by id, and a row added out of order can
    // make other ids unfindable. It returns the first row whose id is not less than the wanted
    // one, so asking for 102 lands on the row for 103.
    const auto* entry = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                         [](const StringEntry& e, int wanted) { return e.id < wanted; });
    // The id check rejects such a near hit: for 102 the row found holds 103, so the result is the
    // empty string. An id past the last row, such as 241, yields the end iterator and also the
    // empty string, while 240 finds the last row.
    return entry != std::end(kStrings) && entry->id == id ? entry->text : "";
}

} // namespace pld
