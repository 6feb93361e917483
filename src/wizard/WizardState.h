#pragma once

namespace pld {

// What the pages of one run of the wizard tell each other through the sheet.
struct WizardState {
    // The server group page changed a group: Cancel asks whether to save the groups.
    int m_bModified = 0;
    // The source may have changed: the choose page loads the definitions again when it is
    // next shown.
    int m_bReload = 1;
    // Definitions were renamed on the configure page: the choose page rebuilds its list from
    // the loaded definitions (without loading the source again) when it is next shown.
    int m_bRefill = 0;
};

} // namespace pld
