#pragma once

#include <string>

#include "ui/PropertyPage.h"

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace pld {

class CAssistantApp;
struct WizardState;

// The last page: a summary of the coming distribution (the selected group's servers and the
// selected definitions), whose definitions can be opened once more. Finish saves the server
// groups and the duplicate preference; the main window then distributes.
class CPgDistribute : public PropertyPage {
    Q_OBJECT
public:
    static constexpr size_t kMaxSelectedName = 100;

    CPgDistribute(CAssistantApp& app, WizardState& state, QWidget* parent = nullptr);

    bool OnSetActive() override;
    bool OnWizardFinish() override;

    QTreeWidget* SettingsTree() const { return m_settingsTree; }
    QLabel* SettingsLabel() const { return m_settingsLabel; }
    QLabel* IntroLabel() const { return m_introLabel; }
    QLabel* Picture() const { return m_picture; }
    // The text of the item selected last; empty for a top-level item.
    const std::string& SelectedName() const { return m_strSelectedName; }

    // A double click in the tree: opens the selected definition's details.
    void OnDoubleClick();

private:
    void FillTree();
    void OnSelectionChanged();

    CAssistantApp& m_app;
    std::string m_strSelectedName;
    QLabel* m_picture;
    QLabel* m_introLabel;
    QLabel* m_settingsLabel;
    QTreeWidget* m_settingsTree;
};

} // namespace pld
