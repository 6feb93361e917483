#pragma once

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "UserScript.h"
#include "app/CAssistantApp.h"
#include "app/ProcessContext.h"
#include "model/CAppDefList.h"
#include "platform/DriveTable.h"
#include "platform/HostPlatform.h"
#include "ui/QtPrompts.h"
#include "wizard/CMainDlg.h"

namespace pld::test {

// The results of a session by server: each server's heading followed by its results, indented,
// all in alphabetical order (the session tree sorts some of them, the command line none).
inline QStringList SortedResults(const std::map<QString, QStringList>& servers)
{
    QStringList lines;
    for (auto [heading, results] : servers) {
        results.sort();
        lines << heading;
        for (const QString& result : results)
            lines << "  " + result;
    }
    return lines;
}

inline QStringList ResultsOf(const QTreeWidget& tree)
{
    std::map<QString, QStringList> servers;
    const QTreeWidgetItem* root = tree.topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i) {
        QStringList& results = servers[root->child(i)->text(0)];
        for (int j = 0; j < root->child(i)->childCount(); ++j)
            results << root->child(i)->child(j)->text(0);
    }
    return SortedResults(servers);
}

// Sets an environment variable for as long as it lives.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// The desktop program as pldadd runs it: the drives and the home installation from the
// environment, the host's platform with message boxes, start-up, then the main window,
// modally, until the user closes it. Printing only notes the report.
class Desktop {
public:
    // Over a site whose folder stands for drive F:, with the home installation F:\HOME.
    explicit Desktop(const std::filesystem::path& site)
        : m_root(site),
          m_drives(DriveTable::kEnvironmentVariable, "F:=" + site.string()),
          m_home("PLDHPATH", "F:"),
          m_host(m_prompts),
          m_app(m_host.Get())
    {
        const char* const program[] = {"pldadd"};
        m_bStarted = m_app.Startup(ProcessContext::FromHost(1, program));
    }

    bool Started() const { return m_bStarted; }
    // A file of the site as the host names it, as a file dialog shows it.
    QString HostPath(const char* relative) const { return QString::fromStdString((m_root / relative).string()); }
    CMainDlg& Window() const { return *m_pWindow; }
    const std::vector<std::filesystem::path>& Printed() const { return m_printed; }
    // What the session tree showed when the window closed.
    const QStringList& Results() const { return m_results; }

    // Runs the program with the user's script; true when the script came to its end.
    bool Run(User& user, const std::function<UserScript(User&, Desktop&)>& script)
    {
        bool finished = false;
        {
            CMainDlg window(m_app, {}, [this](const std::filesystem::path& file) { m_printed.push_back(file); });
            m_pWindow = &window;
            UserScript session = script(user, *this);
            window.exec();
            m_results = ResultsOf(*window.SessionTree());
            // The script goes on to its end once the window has closed.
            finished = QTest::qWaitFor([&] { return session.Finished() || user.GaveUp(); }) && session.Finished();
            m_pWindow = nullptr;
        }
        // As the program ends: the definitions go, and their auto-discovery cache is written.
        m_app.m_pAppDefs.reset();
        return finished;
    }

private:
    std::filesystem::path m_root;
    ScopedVariable m_drives;
    ScopedVariable m_home;
    QtPrompts m_prompts;
    HostPlatform m_host;
    CAssistantApp m_app;
    bool m_bStarted = false;
    CMainDlg* m_pWindow = nullptr;
    std::vector<std::filesystem::path> m_printed;
    QStringList m_results;
};

} // namespace pld::test
