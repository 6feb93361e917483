/*
 * Shows the collection's selected definitions in a sorted list and lets the user open their
 * details or suite dialog, edit their licences, define new suites and rename them. Each activation
 * rebuilds the list from the collection, so changes made by the dialogs or by other pages appear
 * there. A new suite is added to the collection at once, and its name is kept so that Back can ask
 * about it and then remove it again. A rename sets a flag that Back hands to the shared wizard
 * state as a refill request. Next asks before going on when a selected definition has no licences.
 */
#include "wizard/CPgConfigure.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "StringTable.h"
#include "app/CAssistantApp.h"
#include "details/CDetailsSheet.h"
#include "details/CSuiteDlg.h"
#include "distribute/WizardChecks.h"
#include "model/CAppDefList.h"
#include "platform/Prompts.h"
#include "platform/Text.h"
#include "ui/PropertySheet.h"
#include "ui/QtText.h"
#include "wizard/CLicensesDlg.h"
#include "wizard/CNameDlg.h"
#include "wizard/WizardState.h"

namespace pld {

namespace {

// The list sorts as the platform's sorted list boxes do: without regard to letter case.
class NameItem : public QListWidgetItem {
public:
    explicit NameItem(const QString& text) : QListWidgetItem(text) {}
    // The case-insensitive comparison decides first. Only names that differ in nothing but case
    // fall back to the case-sensitive one, so their order is fixed. Example: "beta" against
    // "Alpha" compares positive, so "beta" goes after. "Abc" against "abc" ties at first, and 'A'
    // (65) before 'a' (97) puts "Abc" first.
    bool operator<(const QListWidgetItem& other) const override
    {
        const int order = text().compare(other.text(), Qt::CaseInsensitive);
        return order != 0 ? order < 0 : text() < other.text();
    }
};

} // namespace

CPgConfigure::CPgConfigure(CAssistantApp& app, WizardState& state, QWidget* parent)
    : PropertyPage(app.GetPlatform().prompts, "Configure Application Definitions and Licenses", parent),
      m_app(app),
      m_state(state),
      m_applicationBox(new QGroupBox(LoadString(ids::kApplicationsToConfigure), this)),
      m_applicationList(new QListWidget(m_applicationBox)),
      m_detailsButton(new QPushButton(LoadString(ids::kDetailsButton), m_applicationBox)),
      m_licensesButton(new QPushButton(LoadString(ids::kLicensesButton), m_applicationBox)),
      m_newSuiteButton(new QPushButton(LoadString(ids::kNewSuiteButton), m_applicationBox)),
      m_renameButton(new QPushButton("&Rename", m_applicationBox))
{
    // With sorting on, every added NameItem goes to its place through its operator<. This includes
    // the items that OnNewSuite adds one at a time.
    m_applicationList->setSortingEnabled(true);
    m_applicationList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_applicationList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Single selection, because PickedRecord acts on just the current item.
    m_applicationList->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {m_detailsButton, m_licensesButton, m_newSuiteButton, m_renameButton}) {
        // Enter belongs to the wizard's Next.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    auto* boxLayout = new QHBoxLayout(m_applicationBox);
    boxLayout->addWidget(m_applicationList, 1);
    boxLayout->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_applicationBox);

    // Tab moves from the list to the buttons in the order they are laid out, top to bottom.
    setTabOrder(m_applicationList, m_detailsButton);
    setTabOrder(m_detailsButton, m_licensesButton);
    setTabOrder(m_licensesButton, m_newSuiteButton);
    setTabOrder(m_newSuiteButton, m_renameButton);

    connect(m_detailsButton, &QPushButton::clicked, this, &CPgConfigure::OnDetails);
    // A double click on an item acts exactly as the Details button does.
    connect(m_applicationList, &QListWidget::itemDoubleClicked, this, &CPgConfigure::OnDetails);
    connect(m_licensesButton, &QPushButton::clicked, this, &CPgConfigure::OnLicenses);
    connect(m_newSuiteButton, &QPushButton::clicked, this, &CPgConfigure::OnNewSuite);
    connect(m_renameButton, &QPushButton::clicked, this, &CPgConfigure::OnRename);
}

void CPgConfigure::FillList()
{
    m_applicationList->clear();
    const CAppDefList* definitions = m_app.m_pAppDefs.get();
    // Slots run from 1 to GetCount inclusive. With no collection the list stays empty. Null slots
    // and definitions not marked selected are skipped.
    for (int slot = 1; definitions != nullptr && slot <= definitions->GetCount(); ++slot) {
        const CAppDef* definition = definitions->GetAt(slot);
        if (definition != nullptr && definition->m_bSelected)
            m_applicationList->addItem(new NameItem(ToQString(definition->m_strName)));
    }
    // The first row is made current so that the buttons work without a click first. An empty list
    // has no current item, and PickedRecord then gives null.
    if (m_applicationList->count() > 0)
        m_applicationList->setCurrentRow(0);
}

bool CPgConfigure::OnSetActive()
{
    FillList();
    const int method = m_app.m_nSourceMethod;
    // New Suite needs at least two listed definitions and is never offered for an existing-server
    // source. Rename is off for both the predefined-list and the existing-server sources. Example:
    // an existing-server source with five items disables both buttons.
    m_newSuiteButton->setEnabled(method != CAppDefList::kExistingServer && m_applicationList->count() > 1);
    m_renameButton->setEnabled(method != CAppDefList::kPredefinedList && method != CAppDefList::kExistingServer);
    m_applicationList->setFocus(Qt::OtherFocusReason);
    return PropertyPage::OnSetActive();
}

CAppDef* CPgConfigure::PickedRecord()
{
    const QListWidgetItem* item = m_applicationList->currentItem();
    // The item must be current and also selected. A missing collection gives null.
    if (item == nullptr || !item->isSelected() || m_app.m_pAppDefs == nullptr)
        return nullptr;
    const std::optional<std::string> name = FromQString(item->text());
    // The lookup goes by the shown text. Text that cannot be converted, or a name the collection
    // lacks, gives null.
    return name ? m_app.m_pAppDefs->FindByName(*name) : nullptr;
}

void CPgConfigure::SelectByName(const std::string& name)
{
    const QList<QListWidgetItem*> found = m_applicationList->findItems(ToQString(name), Qt::MatchExactly);
    // When no item has the name, the current item stays as it was. When several have it, the first
    // one found becomes current.
    if (!found.isEmpty())
        m_applicationList->setCurrentItem(found.front());
}

void CPgConfigure::OnDetails()
{
    // The record is kept in m_pCurrentRecord. With nothing picked, no dialog opens.
    m_pCurrentRecord = PickedRecord();
    if (m_pCurrentRecord == nullptr)
        return;
    // A definition of type "S" gets the suite dialog; every other type gets the details sheet,
    // opened as from this page.
    if (m_pCurrentRecord->m_strType != "S") {
        CDetailsSheet sheet(m_app, *m_pCurrentRecord, this);
        sheet.Edit(CDetailsSheet::Opener::ConfigurePage);
        return;
    }
    // The list keeps the suite's old name until the page is shown again.
    CSuiteDlg dialog(this, m_app, *m_app.m_pAppDefs,
                     Format(LoadString(ids::kSuiteDetailsTitle), m_pCurrentRecord->m_strName), m_pCurrentRecord, 1);
    dialog.exec();
}

void CPgConfigure::OnLicenses()
{
    m_pCurrentRecord = PickedRecord();
    if (m_pCurrentRecord == nullptr)
        return;
    CLicensesDlg dialog(this, m_app, LicenseDialogTitle(m_pCurrentRecord->m_strName), m_pCurrentRecord);
    // Only an accepted dialog changes anything. Its licence sets are applied to the collection,
    // and the item it names last becomes current.
    if (dialog.exec() != QDialog::Accepted)
        return;
    ApplyLicenseSets(dialog.Sets(), *m_app.m_pAppDefs);
    SelectByName(dialog.CurrentName());
}

void CPgConfigure::OnNewSuite()
{
    if (m_app.m_pAppDefs == nullptr)
        return;
    // The new record belongs to the unique_ptr until Add takes it. If the dialog is cancelled or
    // Add returns 0, the record is destroyed and the collection is unchanged.
    std::unique_ptr<CAppDef> record = m_app.m_pAppDefs->NewRecord();
    CSuiteDlg dialog(this, m_app, *m_app.m_pAppDefs, LoadString(ids::kNewSuiteTitle), record.get(), 0);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The name is copied before the move, because record is empty afterwards.
    const std::string name = record->m_strName;
    if (m_app.m_pAppDefs->Add(std::move(record)) == 0)
        return;
    auto* item = new NameItem(ToQString(name));
    m_applicationList->addItem(item);
    m_applicationList->setCurrentItem(item);
    // Kept so that OnWizardBack can ask about this suite and remove it.
    m_astrNewSuites.push_back(name);
}

void CPgConfigure::OnRename()
{
    m_pCurrentRecord = PickedRecord();
    if (m_pCurrentRecord == nullptr)
        return;
    Prompts& prompts = m_app.GetPlatform().prompts;
    std::string name = m_pCurrentRecord->m_strName;
    // Each pass opens a fresh dialog filled with the last name entered. Cancel leaves the
    // definition as it was. An empty name just asks again. A name that DefinitionRenameProblem
    // refuses is reported, and the dialog opens once more with that name for correction.
    for (;;) {
        CNameDlg dialog(this, prompts, name);
        dialog.SetCaption(LoadString(ids::kRenameApplicationCaption));
        dialog.SetPrompt(LoadString(ids::kRenameApplicationPrompt));
        if (dialog.exec() != QDialog::Accepted)
            return;
        name = dialog.m_strName;
        if (name.empty())
            continue;
        const std::string problem = DefinitionRenameProblem(*m_app.m_pAppDefs, name);
        if (problem.empty())
            break;
        prompts.Tell(problem, PromptIcon::Exclamation);
    }
    m_pCurrentRecord->m_strName = name;
    // OnSetActive rebuilds the list and the button states, so the new name sorts into place.
    // SelectByName then makes it current again.
    if (m_applicationList->currentItem() != nullptr) {
        OnSetActive();
        SelectByName(name);
    }
    m_bNamesChanged = 1;
}

int CPgConfigure::OnWizardBack()
{
    // The question comes only when suites were defined here. Cancel stays on the page (-1) and
    // leaves everything as it is, suites and flags included.
    if (!m_astrNewSuites.empty() &&
        m_app.GetPlatform().prompts.Show(LoadString(ids::kDiscardSuitesOnBack), PromptIcon::Exclamation,
                                         PromptButtons::OkCancel) == PromptAnswer::Cancel)
        return -1;
    if (m_bNamesChanged) {
        // The previous page's list is rebuilt on its next activation, so it shows the new names.
        m_state.m_bRefill = 1;
        m_bNamesChanged = 0;
    }
    // Going back must not load the source again.
    m_state.m_bReload = 0;
    // Each suite defined here is removed from the collection by name, and the record of them is
    // emptied. Coming forward again therefore starts with none.
    if (m_app.m_pAppDefs != nullptr)
        for (const std::string& name : m_astrNewSuites)
            m_app.m_pAppDefs->RemoveByName(name);
    m_astrNewSuites.clear();
    return PropertyPage::OnWizardBack();
}

int CPgConfigure::OnWizardNext()
{
    // The question comes only when some selected definition has no licences. No stays on the page
    // (-1); Yes goes on.
    if (m_app.m_pAppDefs != nullptr && FirstSelectedWithoutLicenses(*m_app.m_pAppDefs) != nullptr &&
        m_app.GetPlatform().prompts.Show(LoadString(ids::kUnlicensedApplications), PromptIcon::Question,
                                         PromptButtons::YesNo) == PromptAnswer::No)
        return -1;
    return PropertyPage::OnWizardNext();
}

} // namespace pld
