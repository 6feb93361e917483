#pragma once

#include <QDialog>
#include <QPointer>
#include <QRect>

#include <functional>

#include "distribute/SessionRecord.h"
#include "platform/PrintFile.h"
#include "wizard/CDebugDlg.h"

class QGroupBox;
class QLabel;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace pld {

class CAssistantApp;
class DistributionWorker;

// The top edge of the main window: the top of the work area, but never closer than 10 pixels
// to the top of the screen.
int MainWindowTop(const QRect& workArea, const QRect& screen);

// "Application Assistant", the program's only top-level window. It runs the wizard as soon as
// it opens and on each Start, distributes when the wizard ends with Finish, shows the results
// as a tree and prints the session report. Its run steps go through an event it posts to
// itself; the distribution itself runs on a worker thread while the window shows progress,
// and Stop ends it after the servers under way. Escape is Exit, and like Exit it does nothing
// while a run is under way.
class CMainDlg : public QDialog {
    Q_OBJECT
public:
    // Runs the wizard over the window; true when it ended with Finish.
    using WizardRunner = std::function<bool(CAssistantApp&, QWidget*)>;

    // The wizard is the real one and the report goes to the platform's print action unless
    // others are given.
    explicit CMainDlg(CAssistantApp& app, WizardRunner wizard = {}, PrintAction print = PrintTextFile,
                      QWidget* parent = nullptr);
    ~CMainDlg() override;

    // 0 when idle, 1 to 5 during a run.
    int RunStep() const { return m_nRunStep; }
    SessionRecord& Session() { return m_session; }

    QPushButton* StartButton() const { return m_pStart; }
    QPushButton* StopButton() const { return m_pStop; }
    QPushButton* PrintButton() const { return m_pPrint; }
    QPushButton* ExitButton() const { return m_pExit; }
    QLabel* StatusLine() const { return m_pStatus; }
    QProgressBar* ProgressBar() const { return m_pProgress; }
    QGroupBox* SessionFrame() const { return m_pFrame; }
    QTreeWidget* SessionTree() const { return m_pTree; }
    QMenuBar* MenuBar() const { return m_pMenuBar; }
    CDebugDlg* DebugWindow() const { return m_pDebug; }

    // Opens the debug window, once.
    void OpenDebugWindow();
    void ShowAbout();

public slots:
    void OnStart();
    // Enabled only while a distribution runs: no server is started after it, the servers under
    // way are finished, and the session lists the others as not reached.
    void OnStop();
    void OnPrint();
    void reject() override;

signals:
    // The window has returned to idle after a run.
    void Idle();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    enum RunStepParameter { kNextStep = 1, kReturnToIdle = 2 };
    void PostRunStep(int parameter);
    void OnRunStep(int parameter);
    void ReturnToIdle();
    // Step 4: starts the distribution; the run goes on in FinishDistribution.
    void StartDistribution();
    void FinishDistribution();
    void SetStatus(const QString& text);
    // What the run says of itself, unless it has been told to stop.
    void SetRunStatus(const QString& text);

    CAssistantApp& m_app;
    WizardRunner m_runWizard;
    SessionRecord m_session;
    int m_nRunStep = 0;
    bool m_bOpened = false;

    QMenuBar* m_pMenuBar = nullptr;
    QLabel* m_pBanner = nullptr;
    QGroupBox* m_pFrame = nullptr;
    QTreeWidget* m_pTree = nullptr;
    QPushButton* m_pStart = nullptr;
    QPushButton* m_pStop = nullptr;
    QPushButton* m_pPrint = nullptr;
    QPushButton* m_pExit = nullptr;
    QLabel* m_pStatus = nullptr;
    QProgressBar* m_pProgress = nullptr;
    QPointer<CDebugDlg> m_pDebug;
    DistributionWorker* m_pWorker = nullptr;
    bool m_bStopping = false;
};

} // namespace pld
