#pragma once

#include <QString>
#include <QThread>

#include <atomic>

namespace pld {

class AdministrationLibrary;
class CAppDefList;
class CServerGroup;
class SessionRecord;
struct Platform;

// Runs one distribution on its own thread so that the window keeps painting. The session
// record takes the log and result lines directly: nobody else touches it until the thread has
// finished. Status text and progress reach the window as queued signals; the questions the
// run asks go through the platform's prompts, which the desktop program hands to the window's
// thread. Nothing of the core knows it runs here. It works on as many servers at once as the
// command-line tool does unless told otherwise.
class DistributionWorker : public QThread {
    Q_OBJECT
public:
    DistributionWorker(Platform& platform, CAppDefList& definitions, const CServerGroup& group,
                       SessionRecord& session, const AdministrationLibrary* adminLibrary,
                       int globalDuplicatePreference, QObject* parent = nullptr);

    // From any thread: the run finishes the servers under way, starts no other, and lists
    // those as not reached.
    void RequestStop() { m_stop.store(true); }

signals:
    void StatusChanged(const QString& text);
    // `done` servers of `total`.
    void ProgressChanged(int done, int total);

protected:
    void run() override;

private:
    Platform& m_platform;
    CAppDefList& m_definitions;
    const CServerGroup& m_group;
    SessionRecord& m_session;
    const AdministrationLibrary* m_pAdminLibrary;
    int m_nGlobalDuplicatePreference;
    std::atomic<bool> m_stop{false};
};

} // namespace pld
