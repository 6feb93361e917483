#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "PlainPage.h"
#include "QtTestMain.h"
#include "Screenshot.h"
#include "TestApp.h"
#include "wizard/CPgWelcome.h"
#include "wizard/CWizSheet.h"

namespace pld {
namespace {

class WelcomePageTest : public QObject {
    Q_OBJECT

private slots:
    void ItExplainsTheAssistantAndLeadsOn()
    {
        test::TestApp app;
        CWizSheet sheet(app.Get());
        auto* page = new CPgWelcome(app.Get(), sheet.State());
        sheet.AddPage(page);
        sheet.AddPage(new test::PlainPage(app.Prompts()));
        sheet.show();
        QCOMPARE(page->Title(), QString("Welcome"));
        QStringList texts;
        for (const QLabel* label : page->findChildren<QLabel*>())
            texts << label->text();
        QCOMPARE(texts, (QStringList{
                            "Pellucidor\nApplication Assistant",
                            "The Pellucidor Application Assistant defines application definitions and distributes "
                            "them to one or more Pellucidor servers.",
                            "You will be asked to select:",
                            "A source from which to load application definitions.",
                            "A Pellucidor server or server group to receive the definitions.",
                            "Application definitions and licenses you wish to distribute.",
                        }));
        QVERIFY(page->TitleLabel()->font().bold());
        for (const QLabel* label : page->findChildren<QLabel*>()) {
            if (label != page->TitleLabel())
                QVERIFY(!label->font().bold());
        }
        QVERIFY(!sheet.BackButton()->isEnabled());
        QTest::keyClick(&sheet, Qt::Key_Return);
        QCOMPARE(sheet.ActiveIndex(), 1);
        QVERIFY(app.Prompts().Messages().empty());
    }

    void Screenshot()
    {
        test::TestApp app;
        CWizSheet sheet(app.Get());
        sheet.AddPage(new CPgWelcome(app.Get(), sheet.State()));
        sheet.AddPage(new test::PlainPage(app.Prompts()));
        test::SaveScreenshot(sheet, "WelcomePage");
    }
};

PLD_REGISTER_QT_TEST(WelcomePageTest);

} // namespace
} // namespace pld

#include "WelcomePageTest.moc"
