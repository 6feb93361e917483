/*
 * Runs the program's top-level window through a run of five steps. Each step is set off by a
 * RunStepEvent that the window posts to itself and handles in event(). Step 1 locks Start, Exit
 * and Print. Step 2 runs the wizard. Step 4 starts a DistributionWorker thread whose finished
 * signal leads to FinishDistribution, and step 5 returns to idle. m_nRunStep is the state every
 * handler reads: Start acts only at 0, and any other value blocks Exit, Escape and closing the
 * window. Posting the next step instead of calling it lets each step go back to the event loop
 * first, so painting and input happen between steps.
 */
#include "wizard/CMainDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "StringTable.h"
#include "app/CAssistantApp.h"
#include "app/CServerGroup.h"
#include "model/CAppDefList.h"
#include "platform/Prompts.h"
#include "wizard/Artwork.h"
#include "wizard/CAboutDlg.h"
#include "wizard/CDebugDlg.h"
#include "wizard/DistributionWorker.h"
#include "wizard/RunWizard.h"
#include "wizard/SessionTree.h"

namespace pld {

namespace {

// Ids into the string table, read through Text.
constexpr int kAboutEntryText = 101;
constexpr int kReadyText = 199;
constexpr int kGatheringText = 200;
constexpr int kDistributingText = 201;
// OnRunStep ignores kNextStep once m_nRunStep reaches this value, but step 5 itself returns to
// idle at once.
constexpr int kLastRunStep = 5;
constexpr const char* kStoppingText = "Stopping after the servers under way...";

// The window's private message: go to the next step, or return to idle.
const QEvent::Type kRunStepEvent = static_cast<QEvent::Type>(QEvent::User + 2);

// Carries kNextStep or kReturnToIdle from PostRunStep to event(), which hands it to OnRunStep.
class RunStepEvent : public QEvent {
public:
    explicit RunStepEvent(int parameter) : QEvent(kRunStepEvent), m_nParameter(parameter) {}
    int m_nParameter;
};

QString Text(int id)
{
    // The text's bytes are taken as Latin-1, so each byte becomes the code point of the same value
    // rather than being decoded as UTF-8.
    return QString::fromLatin1(LoadString(id));
}

} // namespace

int MainWindowTop(const QRect& workArea, const QRect& screen)
{
    // For example, a work area starting at 0 on a screen starting at 0 gives 10, and a work area
    // starting at 40 below a top panel gives 40.
    return std::max(workArea.top(), screen.top() + 10);
}

// An empty wizard runner falls back to RunWizard. The session record is built from the platform
// and the print action.
CMainDlg::CMainDlg(CAssistantApp& app, WizardRunner wizard, PrintAction print, QWidget* parent)
    : QDialog(parent),
      m_app(app),
      m_runWizard(wizard ? std::move(wizard) : WizardRunner(RunWizard)),
      m_session(app.GetPlatform(), std::move(print))
{
    setWindowTitle(QStringLiteral("Application Assistant"));
    setWindowIcon(ProgramIcon());
    // A main window, with the means to minimise it, not a box that waits on an owner.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    // The window menu's about entry: there is no system menu to add it to, so a menu bar holds it.
    m_pMenuBar = new QMenuBar(this);
    // The Help menu is added only when the about text is not empty; otherwise the menu bar stays
    // empty.
    if (const QString about = Text(kAboutEntryText); !about.isEmpty()) {
        QMenu* help = m_pMenuBar->addMenu(QStringLiteral("&Help"));
        help->addAction(about, this, &CMainDlg::ShowAbout);
    }

    m_pBanner = new QLabel(this);
    // The banner is drawn for the window's device pixel ratio.
    m_pBanner->setPixmap(BannerPixmap(devicePixelRatioF()));
    m_pBanner->setFrameShape(QFrame::StyledPanel);

    m_pFrame = new QGroupBox(QStringLiteral("Session &Details"), this);
    m_pTree = new QTreeWidget(m_pFrame);
    m_pTree->setHeaderHidden(true);
    m_pTree->setColumnCount(1);
    m_pTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_pTree->header()->setStretchLastSection(false);
    // At least twelve text lines high, whatever the font.
    m_pTree->setMinimumHeight(fontMetrics().height() * 12);
    auto* frameLayout = new QVBoxLayout(m_pFrame);
    frameLayout->addWidget(m_pTree);

    m_pStart = new QPushButton(QStringLiteral("&Start"), this);
    m_pStop = new QPushButton(QStringLiteral("S&top"), this);
    m_pPrint = new QPushButton(QStringLiteral("&Print"), this);
    m_pExit = new QPushButton(QStringLiteral("E&xit"), this);
    // Enter starts a run while the window is idle.
    m_pStart->setDefault(true);
    connect(m_pStart, &QPushButton::clicked, this, &CMainDlg::OnStart);
    connect(m_pStop, &QPushButton::clicked, this, &CMainDlg::OnStop);
    connect(m_pPrint, &QPushButton::clicked, this, &CMainDlg::OnPrint);
    // Exit goes through reject, so the run-step guard there covers the button as well as Escape.
    connect(m_pExit, &QPushButton::clicked, this, &CMainDlg::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pStart);
    buttons->addWidget(m_pStop);
    buttons->addWidget(m_pPrint);
    buttons->addWidget(m_pExit);

    m_pStatus = new QLabel(Text(kReadyText), this);
    m_pStatus->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_pStatus->setTextFormat(Qt::PlainText);
    m_pStatus->setMinimumWidth(fontMetrics().averageCharWidth() * 30);
    // With an ignored horizontal policy, a long status text cannot widen the window; its width
    // comes from the layout, with a floor of 30 average characters.
    m_pStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_pProgress = new QProgressBar(this);
    // Shows, for example, "3 of 8" servers done.
    m_pProgress->setFormat(QStringLiteral("%v of %m"));
    m_pProgress->setMaximumWidth(fontMetrics().averageCharWidth() * 24);
    m_pProgress->hide();
    auto* status = new QHBoxLayout;
    status->addWidget(m_pStatus, 1);
    status->addWidget(m_pProgress);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(m_pMenuBar);
    layout->addWidget(m_pBanner, 0, Qt::AlignHCenter);
    layout->addWidget(m_pFrame, 1);
    layout->addLayout(buttons);
    layout->addLayout(status);

    // The frame stays hidden and Print stays off until a run leaves results in the tree.
    m_pFrame->hide();
    m_pStop->setEnabled(false);
    m_pPrint->setEnabled(false);
}

CMainDlg::~CMainDlg()
{
    // FinishDistribution will never run now, so the worker is stopped and waited for here. wait()
    // blocks until the thread has left run, so the worker is never deleted while it runs. The wait
    // cursor begun in StartDistribution also ends here.
    if (m_pWorker) {
        // Torn down during a run (the session ends): finish only the servers under way.
        m_pWorker->RequestStop();
        m_pWorker->wait();
        delete m_pWorker;
        m_app.GetPlatform().prompts.EndWaitCursor();
    }
    // m_pDebug has no parent, so the window owns it; a QPointer that is already null makes this a
    // no-op.
    delete m_pDebug;
}

void CMainDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show sets things up. Showing again, as after a restore from minimised, starts
    // no second run.
    if (m_bOpened)
        return;
    m_bOpened = true;
    if (m_app.WantsDebugWindow())
        OpenDebugWindow();
    if (const QScreen* screen = this->screen())
        move(x(), MainWindowTop(screen->availableGeometry(), screen->geometry()));
    m_pFrame->hide();
    m_pPrint->setEnabled(false);
    // The wizard opens from the event loop after the window is shown, not inside showEvent.
    PostRunStep(kNextStep);
}

void CMainDlg::OpenDebugWindow()
{
    // The QPointer becomes null when the debug window is destroyed elsewhere, so a later call
    // opens a new one.
    if (m_pDebug)
        return;
    m_pDebug = new CDebugDlg();
    m_pDebug->setWindowIcon(windowIcon());
    m_pDebug->Open();
}

void CMainDlg::ShowAbout()
{
    CAboutDlg about(this);
    about.setWindowIcon(windowIcon());
    about.exec();
}

void CMainDlg::OnStart()
{
    // Only from idle: the posted kNextStep becomes step 1.
    if (m_nRunStep == 0)
        PostRunStep(kNextStep);
}

void CMainDlg::OnStop()
{
    // Nothing to stop without a worker, and a second Stop changes nothing.
    if (!m_pWorker || m_bStopping)
        return;
    // The flag is set first, so that SetRunStatus drops the statuses of the servers still
    // finishing and the stopping notice stays.
    m_bStopping = true;
    m_pWorker->RequestStop();
    m_pStop->setEnabled(false);
    SetStatus(QString::fromLatin1(kStoppingText));
}

void CMainDlg::OnPrint()
{
    // The report lives in the home installation; without one there is nowhere to write it.
    if (m_pTree->topLevelItemCount() == 0 || m_app.m_strHomeDirectory.empty())
        return;
    m_session.PrintReport(m_app.m_strHomeDirectory);
}

void CMainDlg::reject()
{
    // Exit is disabled during a run, and so are Escape and the close button.
    if (m_nRunStep != 0)
        return;
    QDialog::reject();
}

void CMainDlg::closeEvent(QCloseEvent* event)
{
    // While a run is under way, the close is refused and the window stays open.
    if (m_nRunStep != 0) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CMainDlg::PostRunStep(int parameter)
{
    // postEvent takes ownership of the event and delivers it later through event().
    QCoreApplication::postEvent(this, new RunStepEvent(parameter));
}

bool CMainDlg::event(QEvent* event)
{
    if (event->type() == kRunStepEvent) {
        OnRunStep(static_cast<RunStepEvent*>(event)->m_nParameter);
        return true;
    }
    return QDialog::event(event);
}

// Trace: Start gives step 1, which posts step 2. If the wizard is cancelled, ReturnToIdle sets the
// step to 0. On Finish, step 3 posts step 4, which starts the worker and posts nothing.
// FinishDistribution then posts step 5, which returns to idle.
void CMainDlg::OnRunStep(int parameter)
{
    if (parameter == kReturnToIdle) {
        ReturnToIdle();
        return;
    }
    // Any other value, or kNextStep at the last step, is ignored.
    if (parameter != kNextStep || m_nRunStep == kLastRunStep)
        return;
    ++m_nRunStep;
    switch (m_nRunStep) {
    case 1:
        m_pStart->setEnabled(false);
        m_pExit->setEnabled(false);
        m_pPrint->setEnabled(false);
        SetStatus(Text(kReadyText));
        PostRunStep(kNextStep);
        break;
    case 2:
        SetStatus(Text(kGatheringText));
        // The wizard runs inside this call, with the window as its parent.
        if (m_runWizard(m_app, this))
            PostRunStep(kNextStep);
        else
            ReturnToIdle();
        break;
    case 3: PostRunStep(kNextStep); break;
    case 4:
        SetStatus(Text(kDistributingText));
        // Paints the new status at once, before the distribution starts.
        repaint();
        StartDistribution();
        break;
    case 5: ReturnToIdle(); break;
    default: break;
    }
}

void CMainDlg::ReturnToIdle()
{
    m_nRunStep = 0;
    SetStatus(Text(kReadyText));
    m_pStart->setEnabled(true);
    m_pExit->setEnabled(true);
    // Print is enabled whenever the tree holds results, including those of an earlier run.
    m_pPrint->setEnabled(m_pTree->topLevelItemCount() > 0);
    // The wizard and the message boxes over the window had the keyboard. Closing them leaves it
    // with no window unless a window manager hands it back, and then Enter and Escape would
    // reach nothing: the window takes it back itself.
    if (isVisible())
        activateWindow();
    // Sent last, after the buttons are usable again.
    emit Idle();
}

void CMainDlg::StartDistribution()
{
    Prompts& prompts = m_app.GetPlatform().prompts;
    // The cursor begins before any early return. Every path ends it: the return below,
    // FinishDistribution or the destructor.
    prompts.BeginWaitCursor();
    m_session.BeginSession();
    CServerGroup* group = m_app.m_ServerGroups.m_pSelectedGroup;
    CAppDefList* definitions = m_app.m_pAppDefs.get();
    // Nothing to distribute: nothing is recorded either.
    if (!group || group->m_astrServers.empty() || !definitions) {
        prompts.EndWaitCursor();
        // Moves on to step 5 with no worker and no recorded results.
        PostRunStep(kNextStep);
        return;
    }
    if (!m_app.m_strHomeDirectory.empty())
        m_session.DateSession();
    // The definitions get the source kind and path before the worker reads them.
    definitions->SetSourceKind(m_app.m_nSourceMethod);
    definitions->SetSourcePath(m_app.m_strShortCurrentServer);

    // The range starts at the group's server count; ProgressChanged may later set another total.
    m_pProgress->setRange(0, static_cast<int>(group->m_astrServers.size()));
    m_pProgress->setValue(0);
    m_pProgress->show();
    m_pWorker = new DistributionWorker(m_app.GetPlatform(), *definitions, *group, m_session,
                                       m_app.GetAdministrationLibrary(), m_app.m_nGlobalDuplicatePreference);
    connect(m_pWorker, &DistributionWorker::StatusChanged, this, &CMainDlg::SetRunStatus);
    connect(m_pWorker, &DistributionWorker::ProgressChanged, this, [this](int done, int total) {
        m_pProgress->setRange(0, total);
        m_pProgress->setValue(done);
    });
    // With this window as the context, FinishDistribution runs on the window's thread.
    connect(m_pWorker, &QThread::finished, this, &CMainDlg::FinishDistribution);
    m_pWorker->start();
    m_pStop->setEnabled(true);
}

void CMainDlg::FinishDistribution()
{
    // wait() returns once the thread has fully ended, so deleting the worker is only done after
    // run has returned.
    m_pWorker->wait();
    delete m_pWorker;
    m_pWorker = nullptr;
    // Cleared so the next run's statuses show again.
    m_bStopping = false;
    m_pStop->setEnabled(false);

    FillSessionTree(*m_pTree, m_session.ResultLines());
    if (m_pTree->topLevelItemCount() > 0) {
        m_pFrame->show();
        m_pPrint->setEnabled(true);
    }
    // The log goes to the home installation, so nothing is appended without one.
    if (!m_app.m_strHomeDirectory.empty())
        m_session.AppendLogLines(m_app.m_strHomeDirectory);
    m_pProgress->hide();
    m_app.GetPlatform().prompts.EndWaitCursor();
    // Leads to step 5 and so back to idle.
    PostRunStep(kNextStep);
}

void CMainDlg::SetStatus(const QString& text)
{
    m_pStatus->setText(text);
}

void CMainDlg::SetRunStatus(const QString& text)
{
    // The servers still under way would otherwise take the line from the notice that the run stops.
    if (!m_bStopping)
        SetStatus(text);
}

} // namespace pld
