/*
 * Runs a distribution of the definitions to one server group on its own QThread. A local sink
 * writes log and result lines straight into the session record. It turns status text and progress
 * into the worker's signals for the window, emitted from the worker thread.
 */
#include "wizard/DistributionWorker.h"

#include "app/DistributionJobs.h"
#include "distribute/DistributionContext.h"
#include "distribute/DistributionRun.h"
#include "distribute/SessionRecord.h"
#include "ui/QtText.h"

namespace pld {

namespace {

// The session sink of the worker: lines into the record, the rest to the window.
class WorkerSink : public SessionSink {
public:
    WorkerSink(DistributionWorker& worker, SessionRecord& session) : m_worker(worker), m_session(session) {}

    void AddLogLine(std::string_view text) override { m_session.AddLogLine(text); }
    void AddResultLine(std::string_view text) override { m_session.AddResultLine(text); }
    void SetStatusText(std::string_view text) override { emit m_worker.StatusChanged(ToQString(text)); }
    // The server name is dropped; only the done and total counts reach the window.
    void ReportProgress(int done, int total, std::string_view /*server*/) override
    {
        emit m_worker.ProgressChanged(done, total);
    }

private:
    DistributionWorker& m_worker;
    SessionRecord& m_session;
};

} // namespace

DistributionWorker::DistributionWorker(Platform& platform, CAppDefList& definitions, const CServerGroup& group,
                                       SessionRecord& session, const AdministrationLibrary* adminLibrary,
                                       int globalDuplicatePreference, QObject* parent)
    : QThread(parent),
      m_platform(platform),
      m_definitions(definitions),
      m_group(group),
      m_session(session),
      m_pAdminLibrary(adminLibrary),
      m_nGlobalDuplicatePreference(globalDuplicatePreference)
{
}

void DistributionWorker::run()
{
    // The sink lives on run's stack, so it exists only while Distribute runs.
    WorkerSink sink(*this, m_session);
    // The run writes for real with the default job count. m_stop is passed by its address rather
    // than its value, so the run receives the flag itself.
    Distribute(m_definitions, DistributionContext{m_platform, sink, m_pAdminLibrary, m_nGlobalDuplicatePreference},
               m_group, {WriteMode::Write, kDefaultJobs, &m_stop});
}

} // namespace pld
