/*
 * Wizard page on which the user checks the application definitions to distribute. On activation it
 * reads the selected group's servers and their largest application count. When m_state.m_bReload
 * is set, it reloads the app-wide CAppDefList off the interface thread, with the page and the
 * sheet's buttons locked and progress shown. It then rebuilds the check list from the records.
 * Check changes keep Select All and Unselect All in step; for an existing server, checking a suite
 * also checks and locks its members. Next hands the checked names back to the list and refuses too
 * many or none. Refresh reloads, Browse adds a program record and Filter hides or shows records.
 */
#include "wizard/CPgChooseApps.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "StringTable.h"
#include "app/CAssistantApp.h"
#include "model/CAppDefList.h"
#include "model/DefinitionsLayout.h"
#include "platform/Prompts.h"
#include "platform/Text.h"
#include "sources/ApplicationChoice.h"
#include "sources/BrowseForProgram.h"
#include "platform/PathResolver.h"
#include "ui/CheckList.h"
#include "ui/DirectoryPicker.h"
#include "ui/PropertySheet.h"
#include "ui/QtText.h"
#include "wizard/CBrowseDlg.h"
#include "wizard/CFilterDlg.h"
#include "wizard/CNameDlg.h"
#include "wizard/DefinitionLoadWorker.h"
#include "wizard/WizardState.h"

namespace pld {

namespace {

// Lets Servers return a reference even when no group is selected.
const std::vector<std::string> kNoServers;

std::string TextOf(const QListWidgetItem& item)
{
    // Text that FromQString cannot convert becomes an empty string.
    return FromQString(item.text()).value_or(std::string());
}

} // namespace

CPgChooseApps::CPgChooseApps(CAssistantApp& app, WizardState& state, QWidget* parent)
    : PropertyPage(app.GetPlatform().prompts, kCaption, parent), m_app(app), m_state(state)
{
    m_group = new QGroupBox(this);
    m_lstApps = new CheckList(m_group);
    m_lstApps->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_lstApps->setSelectionMode(QAbstractItemView::SingleSelection);
    // Room for a product and maker's name of common length, in text units for any density.
    m_lstApps->setMinimumWidth(m_lstApps->fontMetrics().averageCharWidth() * 36);
    m_btnSelectAll = new QPushButton(m_group);
    m_btnUnselectAll = new QPushButton(m_group);
    m_btnFilter = new QPushButton(m_group);
    m_btnRefresh = new QPushButton(m_group);
    // A focused button never becomes the default, so Enter stays with the sheet's own buttons.
    for (QPushButton* button : {m_btnSelectAll, m_btnUnselectAll, m_btnFilter, m_btnRefresh})
        button->setAutoDefault(false);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_btnSelectAll);
    buttons->addWidget(m_btnUnselectAll);
    buttons->addSpacing(12);
    buttons->addWidget(m_btnFilter);
    buttons->addWidget(m_btnRefresh);
    buttons->addStretch(1);
    auto* groupLayout = new QHBoxLayout(m_group);
    groupLayout->addWidget(m_lstApps, 1);
    groupLayout->addLayout(buttons);

    // The text above the bar, each the page's whole width, so that a count of many digits
    // has room at any density.
    m_progressLabel = new QLabel(this);
    m_progressLabel->setWordWrap(true);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setTextVisible(false);
    auto* progress = new QVBoxLayout;
    progress->addWidget(m_progressLabel);
    progress->addWidget(m_progressBar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_group, 1);
    layout->addLayout(progress);
    m_progressLabel->hide();
    m_progressBar->hide();

    connect(m_btnSelectAll, &QPushButton::clicked, this, &CPgChooseApps::OnSelectAll);
    connect(m_btnUnselectAll, &QPushButton::clicked, this, &CPgChooseApps::OnUnselectAll);
    connect(m_btnFilter, &QPushButton::clicked, this, &CPgChooseApps::OnFilter);
    connect(m_btnRefresh, &QPushButton::clicked, this, &CPgChooseApps::OnRefreshOrBrowse);
    // m_bFilling is set whenever the code itself changes check states, so only the user's clicks
    // reach OnCheckChange.
    connect(m_lstApps, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!m_bFilling)
            OnCheckChange(item);
    });
}

void CPgChooseApps::OnInitDialog()
{
    PropertyPage::OnInitDialog();
    m_group->setTitle(LoadString(ids::kSelectApplicationsGroup));
    m_btnSelectAll->setText(LoadString(ids::kSelectAllButton));
    m_btnUnselectAll->setText(LoadString(ids::kUnselectAllButton));
    m_btnUnselectAll->setEnabled(false);
    m_btnFilter->setText("&Filter");
    m_btnRefresh->setText(LoadString(ids::kRefreshViewButton));
    // Makes the first OnSetActive load the definitions.
    m_state.m_bReload = 1;
    m_bRefreshLogs = 0;
    m_bRefill = 0;
}

const std::vector<std::string>& CPgChooseApps::Servers() const
{
    const CServerGroup* group = m_app.m_ServerGroups.m_pSelectedGroup;
    return group ? group->m_astrServers : kNoServers;
}

int CPgChooseApps::Limit() const
{
    // Computed from m_nServerApps, which OnSetActive records.
    return SelectionLimit(m_nServerApps);
}

bool CPgChooseApps::OnSetActive()
{
    const bool result = PropertyPage::OnSetActive();
    // Browsing shows a Browse button, a predefined list allows no refresh, and only
    // auto-discovered definitions can be filtered.
    const int kind = m_app.m_nSourceMethod;
    m_btnRefresh->setText(LoadString(kind == CAppDefList::kBrowse ? ids::kBrowseButton : ids::kRefreshViewButton));
    m_btnRefresh->setEnabled(kind != CAppDefList::kPredefinedList);
    m_btnFilter->setEnabled(kind == CAppDefList::kAutoDiscovered);
    m_btnSelectAll->setEnabled(true);

    // Re-read on each activation, together with the largest application count over these servers.
    m_astrServers = Servers();
    m_nServerApps = LargestServerApplications(m_app.GetPlatform().profile, m_astrServers);

    if (m_state.m_bReload)
        LoadDefinitions();
    else
        m_btnSelectAll->setEnabled(m_lstApps->count() == 0 || CountChecked() != m_lstApps->count());
    if (m_bRefill) {
        FillList();
        m_bRefill = 0;
    }
    return result;
}

int CPgChooseApps::LinesRead() const
{
    // 0 before the sources exist.
    return m_pSources ? m_pSources->Counter().LinesRead() : 0;
}

void CPgChooseApps::SetLoading(bool loading)
{
    // The page and the sheet's buttons stay still while the work runs; the progress stays
    // legible.
    m_group->setEnabled(!loading);
    if (PropertySheet* sheet = Sheet()) {
        for (QPushButton* button : {sheet->BackButton(), sheet->NextButton(), sheet->FinishButton(),
                                    sheet->CancelButton()}) {
            if (button)
                button->setEnabled(!loading);
        }
        // Closing from the window's frame cancels the wizard as Cancel does, and the load
        // cannot be stopped half-way: a close asked for meanwhile waits until it is done (as
        // the X11 platform keeps it waiting by itself).
        if (loading) {
            m_bCloseAsked = false;
            // The filter is on the sheet only while the load runs.
            sheet->installEventFilter(this);
        } else {
            sheet->removeEventFilter(this);
            if (m_bCloseAsked)
                QMetaObject::invokeMethod(sheet, &QWidget::close, Qt::QueuedConnection);
        }
    }
    m_progressLabel->setVisible(loading);
    m_progressBar->setVisible(loading);
}

bool CPgChooseApps::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Sheet() && event->type() == QEvent::Close) {
        m_bCloseAsked = true;
        // Ignoring the event and returning true swallows the close.
        event->ignore();
        return true;
    }
    return PropertyPage::eventFilter(watched, event);
}

void CPgChooseApps::ShowLoadProgress()
{
    // Called before the load and as its progress callback while the load runs.
    const int lines = LinesRead();
    m_progressLabel->setText(lines > 0 ? tr("Reading the definitions: %1 log lines read").arg(lines)
                                       : tr("Reading the definitions..."));
    // How far the part of the load under way has come, where it has told how much there is to
    // do (the bytes of the logs, the rows of the table, the definitions to build); until then
    // the bar only shows that the work goes on.
    const CountingPrompts::Progress progress =
        m_pSources ? m_pSources->Counter().LastProgress() : CountingPrompts::Progress{};
    if (progress.total == 0) {
        // A range of 0 to 0 makes the bar a busy indicator.
        m_progressBar->setRange(0, 0);
        return;
    }
    constexpr std::uint64_t kSteps = 1000;
    m_progressBar->setRange(0, static_cast<int>(kSteps));
    // The bar is scaled to 1000 steps in 64-bit arithmetic. For example, done 3 of total 8 gives
    // 3*1000/8 = 375. A done above the total is clamped to a full bar, and the result never
    // exceeds 1000, so it fits an int.
    m_progressBar->setValue(static_cast<int>(std::min(progress.done, progress.total) * kSteps / progress.total));
}

void CPgChooseApps::LoadDefinitions()
{
    Platform& platform = m_app.GetPlatform();
    if (!m_app.m_pAppDefs)
        m_app.m_pAppDefs = std::make_unique<CAppDefList>(platform, m_app.m_DateFormat);
    else
        m_app.m_pAppDefs->RemoveAll();
    CAppDefList& list = *m_app.m_pAppDefs;
    if (!m_pSources) {
        // Built once and handed to the list, which owns it; m_pSources only points into it.
        auto sources = std::make_unique<WizardDefinitionSources>(platform, m_app.m_DateFormat, m_app.m_strConfigPath);
        m_pSources = sources.get();
        list.SetSources(std::move(sources));
    }

    const int kind = m_app.m_nSourceMethod;
    // The kinds from kPredefinedList to kExistingServer are read from a source; the range relies
    // on the enum's order.
    if (kind >= CAppDefList::kPredefinedList && kind <= CAppDefList::kExistingServer) {
        const std::string& server = m_app.m_strCurrentServer;
        // An existing server is read through its server ini file; the other kinds use the server
        // string as it is.
        const std::string path = kind == CAppDefList::kExistingServer ? JoinPath(server, kServerIniName) : server;
        // Logs are re-read only for auto-discovered definitions after Refresh, and the request is
        // used up here.
        const bool refresh = kind == CAppDefList::kAutoDiscovered && m_bRefreshLogs;
        if (kind == CAppDefList::kAutoDiscovered)
            m_bRefreshLogs = 0;
        // Progress starts from zero for this load.
        m_pSources->Counter().ResetCount();
        ShowLoadProgress();
        SetLoading(true);
        WaitCursor wait(platform.prompts);
        // Only the worker touches the collection until it is done.
        RunOffInterfaceThread([&] { list.Load(path, kind, refresh); }, [this] { ShowLoadProgress(); });
        SetLoading(false);
    }
    // Browsing loads nothing but still shows the records added so far.
    if (kind >= CAppDefList::kPredefinedList && kind <= CAppDefList::kBrowse)
        FillList();
    UpdateControls();
    // Disabling the page for the load took the keyboard's focus away; the list, the page's
    // first control, takes it so that the keyboard reaches the page again.
    if (m_lstApps->isEnabled())
        m_lstApps->setFocus();
    // Cleared, so the next activation reuses the list unless a reload is asked for again.
    m_state.m_bReload = 0;
}

void CPgChooseApps::FillList()
{
    WaitCursor wait(m_app.GetPlatform().prompts);
    // Stops OnCheckChange firing for each item added.
    m_bFilling = true;
    m_lstApps->clear();
    if (m_app.m_pAppDefs) {
        for (const ListedDefinition& entry : ListedDefinitions(*m_app.m_pAppDefs)) {
            auto* item = new QListWidgetItem(ToQString(entry.name), m_lstApps);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(entry.checked ? Qt::Checked : Qt::Unchecked);
        }
    }
    m_bFilling = false;
}

// Sets the list and both buttons from the current rows and checks, and makes the first row current
// when none is.
void CPgChooseApps::UpdateControls()
{
    if (m_lstApps->count() > 0) {
        m_lstApps->setEnabled(true);
        const int checked = CountChecked();
        m_btnUnselectAll->setEnabled(checked > 0);
        // A list that was empty before a refresh or a browse left Select All disabled.
        m_btnSelectAll->setEnabled(checked < m_lstApps->count());
        if (!m_lstApps->currentItem())
            m_lstApps->setCurrentRow(0);
    } else {
        m_lstApps->setEnabled(false);
        m_btnSelectAll->setEnabled(false);
        m_btnUnselectAll->setEnabled(false);
    }
}

int CPgChooseApps::CountChecked() const
{
    int checked = 0;
    for (int row = 0; row < m_lstApps->count(); ++row) {
        if (m_lstApps->item(row)->checkState() == Qt::Checked)
            ++checked;
    }
    return checked;
}

// In row order, so an index into the result is also a row of the list.
std::vector<std::string> CPgChooseApps::ListedNames() const
{
    std::vector<std::string> names;
    for (int row = 0; row < m_lstApps->count(); ++row)
        names.push_back(TextOf(*m_lstApps->item(row)));
    return names;
}

void CPgChooseApps::OnSelectAll()
{
    // Checks nothing at all when the list exceeds the limit. For example, 12 rows with a limit of
    // 10 only shows the message.
    if (m_lstApps->count() > Limit()) {
        GetPrompts().Tell(SelectAllOverLimitMessage(m_nServerApps), PromptIcon::Exclamation);
        return;
    }
    m_bFilling = true;
    for (int row = 0; row < m_lstApps->count(); ++row)
        m_lstApps->item(row)->setCheckState(Qt::Checked);
    m_bFilling = false;
    m_btnUnselectAll->setEnabled(true);
    m_btnSelectAll->setEnabled(false);
}

void CPgChooseApps::OnUnselectAll()
{
    m_bFilling = true;
    for (int row = 0; row < m_lstApps->count(); ++row) {
        QListWidgetItem* item = m_lstApps->item(row);
        item->setCheckState(Qt::Unchecked);
        // Members a checked suite locked are free again with the suite unchecked.
        item->setFlags(item->flags() | Qt::ItemIsEnabled);
    }
    m_bFilling = false;
    if (m_app.m_pAppDefs)
        ClearSelections(*m_app.m_pAppDefs);
    m_btnSelectAll->setEnabled(true);
    m_btnSelectAll->setFocus();
    m_btnUnselectAll->setEnabled(false);
}

// For example, with 4 of 5 rows checked, checking the fifth gives checked == 5, which turns Select
// All off.
void CPgChooseApps::OnCheckChange(QListWidgetItem* item)
{
    const int checked = CountChecked();
    if (checked == 0) {
        m_btnUnselectAll->setEnabled(false);
        m_btnSelectAll->setEnabled(true);
    } else {
        m_btnUnselectAll->setEnabled(true);
        if (checked == m_lstApps->count())
            m_btnSelectAll->setEnabled(false);
    }
    const bool isChecked = item->checkState() == Qt::Checked;
    // An unchecked row means not all rows are checked, so Select All is always usable after an
    // uncheck.
    if (!isChecked)
        m_btnSelectAll->setEnabled(true);
    else if (checked > Limit())
        GetPrompts().Tell(CheckedOverLimitMessage(m_nServerApps, checked), PromptIcon::Exclamation);

    // A suite of an existing server brings its members along and locks them while it is
    // checked; unchecking it frees them again.
    if (m_app.m_nSourceMethod != CAppDefList::kExistingServer || !m_app.m_pAppDefs)
        return;
    CAppDefList& list = *m_app.m_pAppDefs;
    m_pSuite = list.FindByName(TextOf(*item));
    // Only a record whose m_strType is "S" is handled as a suite.
    if (!m_pSuite || m_pSuite->m_strType != "S")
        return;
    // The fixed-size array is cleared, then filled with as many member codes as fit; the rest are
    // dropped.
    m_astrSuiteMembers.fill({});
    const std::vector<std::string> members = SuiteMemberCodes(*m_pSuite);
    std::copy_n(members.begin(), std::min(members.size(), m_astrSuiteMembers.size()), m_astrSuiteMembers.begin());
    m_bFilling = true;
    // Given the row names and the suite's own row, it returns the member rows. Each is checked and
    // disabled with the suite, or unchecked and enabled.
    for (const size_t row : SuiteMemberEntries(list, *m_pSuite, ListedNames(), static_cast<size_t>(m_lstApps->row(item)))) {
        QListWidgetItem* member = m_lstApps->item(static_cast<int>(row));
        member->setCheckState(isChecked ? Qt::Checked : Qt::Unchecked);
        member->setFlags(isChecked ? member->flags() & ~Qt::ItemIsEnabled : member->flags() | Qt::ItemIsEnabled);
    }
    m_bFilling = false;
    // Recounted, because the members' checks changed.
    const int nowChecked = CountChecked();
    m_btnUnselectAll->setEnabled(nowChecked > 0);
    m_btnSelectAll->setEnabled(nowChecked < m_lstApps->count());
}

int CPgChooseApps::OnWizardNext()
{
    // Returning -1 keeps the wizard on this page.
    if (!m_app.m_pAppDefs)
        return -1;
    CAppDefList& list = *m_app.m_pAppDefs;
    const int checked = CountChecked();
    // Checked again here because OnCheckChange only warns.
    if (checked > Limit()) {
        GetPrompts().Tell(CheckedOverLimitMessage(m_nServerApps, checked), PromptIcon::Exclamation);
        return -1;
    }
    std::vector<std::string> names;
    for (int row = 0; row < m_lstApps->count(); ++row) {
        if (m_lstApps->item(row)->checkState() == Qt::Checked)
            names.push_back(TextOf(*m_lstApps->item(row)));
    }
    // No definition selected from the checked names: the page stays.
    if (ReselectCheckedDefinitions(list, names, m_astrServers) == 0) {
        GetPrompts().WarningBeep();
        GetPrompts().Tell(LoadString(ids::kNoApplicationsChosen), PromptIcon::Exclamation);
        return -1;
    }
    return PropertyPage::OnWizardNext();
}

void CPgChooseApps::OnRefreshOrBrowse()
{
    const int kind = m_app.m_nSourceMethod;
    if (kind == CAppDefList::kBrowse) {
        BrowseForProgram();
        return;
    }
    // Other kinds have no source to reload.
    if (kind < CAppDefList::kPredefinedList || kind > CAppDefList::kExistingServer)
        return;
    m_state.m_bReload = 1;
    m_bRefreshLogs = 1;
    // Reloads with logs re-read, through the same path as a first load.
    LoadDefinitions();
}

void CPgChooseApps::OnFilter()
{
    if (!m_app.m_pAppDefs)
        return;
    CAppDefList& list = *m_app.m_pAppDefs;
    FilterNames names = SplitByVisibility(list);
    CFilterDlg dialog(names.view, names.hide, this);
    // Cancel leaves the list as it was.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The sources' cache is passed when the sources exist, and null otherwise.
    ApplyFilter(list, m_pSources ? m_pSources->Cache() : nullptr, names);
    FillList();
    // A list the filter emptied leaves nothing to select.
    UpdateControls();
}

void CPgChooseApps::BrowseForProgram()
{
    if (!m_app.m_pAppDefs)
        return;
    CAppDefList& list = *m_app.m_pAppDefs;
    QString selected;
    {
        CBrowseDlg dialog(this);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        selected = dialog.selectedFiles().constFirst();
    }
    Platform& platform = m_app.GetPlatform();
    // The program's folder goes into the definition, where the servers' clients must find it.
    const std::string path = PickedPath(platform.paths.Drives(), selected);
    // Built before the name is asked for; it is discarded when no name is accepted.
    std::unique_ptr<CAppDef> record = BuildProgramRecord(platform, list, path);

    const std::vector<std::string> listed = ListedNames();
    std::string name;
    std::string typed;
    for (;;) {
        // Each round shows the text typed last, so a refused name can be corrected.
        CNameDlg dialog(this, platform.prompts, typed);
        dialog.SetCaption(LoadString(ids::kBrowsedProgramNameCaption));
        dialog.SetPrompt(LoadString(ids::kBrowsedProgramNamePrompt));
        if (dialog.exec() != QDialog::Accepted)
            break;
        typed = dialog.m_strName;
        const BrowsedName verdict = CheckBrowsedName(typed, listed);
        if (verdict == BrowsedName::Duplicate) {
            platform.prompts.Tell("Duplicate! Choose a new name.", PromptIcon::Exclamation);
            continue;
        }
        if (verdict == BrowsedName::Separator) {
            platform.prompts.Tell(LoadString(ids::kApplicationNameSemicolon), PromptIcon::Exclamation);
            continue;
        }
        // Any other verdict ends the loop without a name, as Cancel does.
        if (verdict == BrowsedName::Accepted)
            name = typed;
        break;
    }
    if (name.empty())
        return;
    // On success the list is rebuilt and each earlier check is put back by exact, case-sensitive
    // name on every matching row.
    if (AddBrowsedProgram(list, std::move(record), name)) {
        // The list is rebuilt from the records; the checks the user changed since stay.
        std::vector<std::pair<std::string, bool>> checks;
        for (int row = 0; row < m_lstApps->count(); ++row)
            checks.emplace_back(TextOf(*m_lstApps->item(row)), m_lstApps->item(row)->checkState() == Qt::Checked);
        FillList();
        m_bFilling = true;
        for (const auto& [entry, checked] : checks) {
            for (QListWidgetItem* item : m_lstApps->findItems(ToQString(entry), Qt::MatchExactly | Qt::MatchCaseSensitive))
                item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        }
        m_bFilling = false;
        UpdateControls();
    }
    // Select All stays off while the list exceeds the limit, whether or not a program was added.
    if (m_lstApps->count() > Limit())
        m_btnSelectAll->setEnabled(false);
}

} // namespace pld
