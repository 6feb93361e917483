/*
 * Sets the wizard's buttons by page position and guards Cancel. When a group was changed, the user
 * can save the groups to the current server's file, discard them, or stay in the wizard.
 */
#include "wizard/CWizSheet.h"

#include "StringTable.h"
#include "app/CAssistantApp.h"
#include "model/DefinitionsLayout.h"
#include "platform/Prompts.h"
#include "platform/Text.h"

namespace pld {

CWizSheet::CWizSheet(CAssistantApp& app, QWidget* parent)
    : PropertySheet(Mode::Wizard, QString(), parent), m_app(app)
{
}

void CWizSheet::OnPageActivated(int index)
{
    // Index 0 is tested first, so a one-page sheet shows only Next.
    if (index == 0)
        SetWizardButtons(kNext);
    else if (index == PageCount() - 1)
        SetWizardButtons(kBack | kFinish);
    else
        SetWizardButtons(kBack | kNext);
}

void CWizSheet::reject()
{
    if (m_state.m_bModified) {
        switch (m_app.GetPlatform().prompts.Show(LoadString(ids::kCancelWithChanges), PromptIcon::Question,
                                                 PromptButtons::YesNoCancel)) {
        // Returning here skips the base reject, so the sheet stays open.
        case PromptAnswer::Cancel: return;
        case PromptAnswer::Yes:
            m_app.m_ServerGroups.Save(JoinPath(m_app.m_strCurrentServer, kServerIniName),
                                      m_app.m_strLastSelectedGroup);
            break;
        // No closes the sheet without saving.
        default: break;
        }
    }
    PropertySheet::reject();
}

} // namespace pld
