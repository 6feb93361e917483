#pragma once

#include "platform/DriveTable.h"
#include "ui/PropertyPage.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace pld {

class CAssistantApp;
struct WizardState;

// The second page: where the definitions come from (methods 1 to 4) and the server that
// supplies them, which becomes the current server; a new one reloads the server groups.
class CPgSelectSource : public PropertyPage {
    Q_OBJECT
public:
    // `drives` name the folders that Browse picks.
    CPgSelectSource(CAssistantApp& app, WizardState& state, DriveTable drives = DriveTable::FromEnvironment());

    // The radio button of a method, 1 to 4.
    QRadioButton* MethodButton(int method) const { return m_apMethods[method - 1]; }
    QLineEdit* ServerEdit() const { return m_server; }
    QPushButton* BrowseButton() const { return m_browse; }

    int OnWizardNext() override;

protected:
    void OnInitDialog() override;

private:
    int CheckedMethod() const;
    void OnMethodClicked(int method);
    void OnServerChanged();
    void OnBrowse();

    CAssistantApp& m_app;
    WizardState& m_state;
    const DriveTable m_drives;
    QGroupBox* m_sourceFrame;
    QRadioButton* m_apMethods[4];
    QGroupBox* m_serverFrame;
    QLineEdit* m_server;
    QPushButton* m_browse;
};

} // namespace pld
