/*
 * Builds the source page, where four radio buttons choose how definitions are obtained and a line
 * edit with a Browse button names the server that supplies them. OnInitDialog sets the captions
 * and checks the first method. When the application has a home directory, it also shows that
 * directory and loads its server groups. Clicking a method or editing the server box sets the
 * wizard's reload flag, compared against the method stored by the last Next. OnWizardNext stores
 * the method and requires a valid server for every method except Browse. It reloads the groups
 * when the server differs, ignoring case, from the current one.
 */
#include "wizard/CPgSelectSource.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "StringTable.h"
#include "app/CAssistantApp.h"
#include "app/ServerPathIdentity.h"
#include "app/ServerValidation.h"
#include "model/DefinitionsLayout.h"
#include "platform/Prompts.h"
#include "platform/Text.h"
#include "ui/DataExchange.h"
#include "ui/DirectoryPicker.h"
#include "ui/QtText.h"
#include "wizard/WizardState.h"

namespace pld {

namespace {

// Methods are numbered from 1, so method 3 is the button at index 2, which is disabled during
// set-up.
constexpr int kExistingServerMethod = 3;
// Method 4 is the only one that needs no server, so it disables the server box and button.
constexpr int kBrowseMethod = 4;
// A directory path of the system that the program comes from.
constexpr int kMaxServerPathLength = 260;

} // namespace

CPgSelectSource::CPgSelectSource(CAssistantApp& app, WizardState& state, DriveTable drives)
    : PropertyPage(app.GetPlatform().prompts, "Select Application Definition Source"),
      m_app(app),
      m_state(state),
      m_drives(std::move(drives)),
      m_sourceFrame(new QGroupBox(this)),
      m_apMethods{new QRadioButton(m_sourceFrame), new QRadioButton(m_sourceFrame), new QRadioButton(m_sourceFrame),
                  new QRadioButton(m_sourceFrame)},
      m_serverFrame(new QGroupBox(this)),
      m_server(new QLineEdit(m_serverFrame)),
      m_browse(new QPushButton(m_serverFrame))
{
    auto* methods = new QVBoxLayout(m_sourceFrame);
    for (int i = 0; i < 4; ++i) {
        methods->addWidget(m_apMethods[i]);
        // The lambda passes i + 1, so handlers see methods 1 to 4, the same numbering as
        // MethodButton and m_nSourceMethod.
        connect(m_apMethods[i], &QRadioButton::clicked, this, [this, i] { OnMethodClicked(i + 1); });
    }
    m_server->setMaxLength(kMaxServerPathLength);
    RefuseUnrepresentableInput(*m_server, GetPrompts());
    auto* server = new QHBoxLayout(m_serverFrame);
    server->addWidget(m_server, 1);
    server->addWidget(m_browse);
    connect(m_server, &QLineEdit::textChanged, this, &CPgSelectSource::OnServerChanged);
    connect(m_browse, &QPushButton::clicked, this, &CPgSelectSource::OnBrowse);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_sourceFrame);
    layout->addWidget(m_serverFrame);
    layout->addStretch(1);
}

void CPgSelectSource::OnInitDialog()
{
    PropertyPage::OnInitDialog();
    m_sourceFrame->setTitle(ToQString(LoadString(ids::kSourceFrame)));
    const int captions[] = {ids::kSourcePredefined, ids::kSourceAutoDiscovered, ids::kSourceExistingServer,
                            ids::kSourceBrowse};
    for (int i = 0; i < 4; ++i)
        m_apMethods[i]->setText(ToQString(LoadString(captions[i])));
    m_serverFrame->setTitle(ToQString(LoadString(ids::kSourceServerFrame)));
    m_browse->setText(ToQString(LoadString(ids::kBrowseButton)));
    m_apMethods[0]->setChecked(true);

    if (!m_app.m_strHomeDirectory.empty()) {
        m_server->setText(ToQString(m_app.m_strHomeDirectory));
        // The last selected group is cleared before every Load, both here and in OnWizardNext.
        m_app.m_strLastSelectedGroup.clear();
        m_app.m_ServerGroups.Load(JoinPath(m_app.m_strHomeDirectory, kServerIniName), m_app.m_strLastSelectedGroup);
    }
    // Set-up runs before any server has definitions to offer.
    if (m_app.m_bSetupLaunch)
        m_apMethods[kExistingServerMethod - 1]->setEnabled(false);
}

int CPgSelectSource::CheckedMethod() const
{
    // Method 1 is never tested; it is returned whenever none of methods 2 to 4 is checked.
    for (int method = 2; method <= 4; ++method) {
        if (MethodButton(method)->isChecked())
            return method;
    }
    return 1;
}

void CPgSelectSource::OnMethodClicked(int method)
{
    // Only method 4 disables the server controls. For example, clicking method 2 re-enables them,
    // and if the stored method was 4 it also sets reload.
    const bool needsServer = method != kBrowseMethod;
    m_server->setEnabled(needsServer);
    m_browse->setEnabled(needsServer);
    if (method != m_app.m_nSourceMethod)
        m_state.m_bReload = 1;
}

void CPgSelectSource::OnServerChanged()
{
    // Before the first Next of the run there is nothing loaded to be out of date.
    if (m_app.m_nSourceMethod != 0)
        m_state.m_bReload = 1;
}

void CPgSelectSource::OnBrowse()
{
    const std::string picked =
        PickDirectory(this, LoadString(ids::kSelectServerTitle), m_app.m_nOSMajorVersion, m_drives);
    if (!picked.empty() && ValidateServer(m_app.GetPlatform(), picked))
        m_server->setText(ToQString(picked));
}

int CPgSelectSource::OnWizardNext()
{
    // Text that FromQString cannot convert counts as empty, which only method 4 accepts.
    const std::string server = PickedServerPath(FromQString(m_server->text()).value_or(std::string()));
    const int method = CheckedMethod();
    // The method is stored before the checks, so a refused Next still changes m_nSourceMethod,
    // which later reload checks compare against.
    m_app.m_nSourceMethod = method;
    if (method != kBrowseMethod) {
        if (server.empty()) {
            GetPrompts().Tell(LoadString(ids::kServerRequired), PromptIcon::Exclamation);
            FocusRefusedField(*m_server);
            return -1;
        }
        if (!ValidateServer(m_app.GetPlatform(), server)) {
            FocusRefusedField(*m_server);
            return -1;
        }
    }
    // An empty box (method 4) names no server whose groups could be read or saved.
    if (!server.empty() && !EqualsIgnoreCase(server, m_app.m_strCurrentServer)) {
        // Because the comparison ignores case, a path that differs only in letter case keeps the
        // groups already loaded.
        m_app.m_strCurrentServer = server;
        m_app.m_strLastSelectedGroup.clear();
        m_app.m_ServerGroups.Load(JoinPath(server, kServerIniName), m_app.m_strLastSelectedGroup);
    }
    return 0;
}

} // namespace pld
