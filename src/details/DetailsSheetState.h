#pragma once

namespace pld {

// What the pages of the details sheet share through the sheet while one definition is edited.
struct DetailsSheetState {
    // The platform last chosen on the criteria page (1 DOS, 2 Windows), set each time that
    // page is left; above 2 until then, so the options page goes by the record's platform.
    int platformChosen = 3;
    // The system's major version, read when the sheet opens: it chooses the directory picker.
    int osMajorVersion = 0;
};

} // namespace pld
