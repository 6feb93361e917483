// The pictures of the README: a session on the demonstration site from the welcome page to
// the main window's session tree, photographed on the way (Tour*.png in the screenshot
// folder; scripts/readme-screenshots keeps them in docs/screenshots).
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "DemoSite.h"
#include "DesktopSession.h"
#include "QtTestMain.h"
#include "Screenshot.h"
#include "UserScript.h"
#include "UserSteps.h"
#include "support/TempDir.h"
#include "support/TestPlatform.h"
#include "wizard/CPgChooseApps.h"
#include "wizard/CPgConfigure.h"
#include "wizard/CPgDistribute.h"
#include "wizard/CPgDuplicate.h"
#include "wizard/CPgSelectServer.h"
#include "wizard/CPgSelectSource.h"
#include "wizard/CPgWelcome.h"

namespace pld {
namespace {

using namespace test;

// Everything the tour needs to know of the site.
struct Tour {
    DemoSite site;
    QString product;   // the predefined product that no server holds yet
    QString secondOne; // another product of the table, also distributed
};

// Shows the predefined product's entry and checks it with the mouse.
UserScript CheckProduct(User& user, QListWidget* list, const QString& name)
{
    QListWidgetItem* item = list->findItems(name, Qt::MatchExactly).value(0);
    PLD_USER_VERIFY(user, item != nullptr);
    list->scrollToItem(item);
    co_await CheckWithMouse(user, list, name);
}

UserScript TakeTheTour(User& user, Desktop& desktop, Tour& tour)
{
    CWizSheet* sheet = co_await user.Modal<CWizSheet>("the wizard");
    co_await user.Until("the welcome page", Showing<CPgWelcome>(sheet));
    SaveScreenshot(*sheet, "Tour1Welcome");
    co_await user.Click(sheet->NextButton());

    co_await user.Until("the source page", Showing<CPgSelectSource>(sheet));
    CPgSelectSource* source = Shown<CPgSelectSource>(sheet);
    co_await user.Click(source->MethodButton(1), IndicatorOf(source->MethodButton(1)));
    co_await TypeOver(user, source->ServerEdit(), QString::fromStdString(tour.site.home));
    SaveScreenshot(*sheet, "Tour2Source");
    co_await user.Click(sheet->NextButton());

    co_await user.Until("the server group page", Showing<CPgSelectServer>(sheet));
    co_await PickFromDropDown(user, Shown<CPgSelectServer>(sheet)->GroupCombo(), "Demo");
    SaveScreenshot(*sheet, "Tour3ServerGroup");
    co_await user.Click(sheet->NextButton());

    co_await user.Until("the choose page", Showing<CPgChooseApps>(sheet));
    QListWidget* list = Shown<CPgChooseApps>(sheet)->AppList();
    co_await user.Until("the predefined applications", [list] { return list->count() > 2 && list->isEnabled(); });
    // Its neighbour in the list, so that both show checked.
    QListWidgetItem* product = list->findItems(tour.product, Qt::MatchExactly).value(0);
    PLD_USER_VERIFY(user, product != nullptr && list->row(product) > 0);
    tour.secondOne = list->item(list->row(product) - 1)->text();
    co_await CheckProduct(user, list, tour.secondOne);
    co_await CheckProduct(user, list, tour.product);
    SaveScreenshot(*sheet, "Tour4Choose");
    co_await user.Click(sheet->NextButton());

    co_await user.Until("the configure page", Showing<CPgConfigure>(sheet));
    SaveScreenshot(*sheet, "Tour5Configure");
    co_await user.Click(sheet->NextButton());
    co_await user.Answer(QMessageBox::Yes); // no licences assigned: go on anyway

    co_await user.Until("the duplicate page", Showing<CPgDuplicate>(sheet));
    SaveScreenshot(*sheet, "Tour6Duplicate");
    co_await user.Click(sheet->NextButton());

    co_await user.Until("the distribute page", Showing<CPgDistribute>(sheet));
    SaveScreenshot(*sheet, "Tour7Distribute");
    co_await user.Click(sheet->FinishButton());

    CMainDlg& window = desktop.Window();
    co_await user.Until("the session's results", [&window] {
        return window.RunStep() == 0 && window.PrintButton()->isEnabled() && window.isActiveWindow();
    });
    // The servers' results show when their headings are opened, as a user does with a double click.
    QTreeWidget* tree = window.SessionTree();
    QTreeWidgetItem* first = tree->topLevelItem(0)->child(0);
    co_await user.DoubleClick(tree->viewport(), tree->visualItemRect(first).center());
    co_await user.Until("the first server's results", [first] { return first->isExpanded(); });
    SaveScreenshot(window, "Tour8Session");
    co_await user.Click(window.ExitButton());
}

class ReadmeTourTest : public QObject {
    Q_OBJECT

private slots:
    void FromTheWelcomePageToTheSessionTree()
    {
        TempDir folder;
        Tour tour;
        {
            TestPlatform platform(DriveMappedTo(kDemoDrive, folder.Path()));
            tour.site = LayDemoSite(platform.Get(), folder.Path());
        }
        tour.product = QString::fromStdString(tour.site.productToDistribute);
        Desktop desktop(folder.Path());
        QVERIFY(desktop.Started());
        User user;
        QVERIFY(desktop.Run(user, [&tour](User& u, Desktop& d) { return TakeTheTour(u, d, tour); }));
        // The new product reached every server of the group that the distribution accepts.
        std::map<QString, QStringList> servers;
        QString heading;
        for (const QString& line : desktop.Results()) {
            if (!line.startsWith("  "))
                heading = line;
            else
                servers[heading] << line.trimmed();
        }
        int reached = 0;
        for (const DemoServer& server : tour.site.servers) {
            if (!server.accepted)
                continue;
            const QString path = "(" + QString::fromStdString(server.path) + ")";
            const auto found = std::find_if(servers.begin(), servers.end(),
                                            [&path](const auto& entry) { return entry.first.endsWith(path); });
            QVERIFY2(found != servers.end(), qPrintable(path));
            QVERIFY2(found->second.contains(tour.product + " - 0 licenses"), qPrintable(found->second.join("\n")));
            ++reached;
        }
        QVERIFY(reached > 1);
    }
};

PLD_REGISTER_QT_TEST(ReadmeTourTest);

} // namespace
} // namespace pld

#include "ReadmeTourTest.moc"
