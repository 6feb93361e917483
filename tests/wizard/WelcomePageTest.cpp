/*
 * Tests the wizard's welcome page: its title, its label texts with only the title in bold, a
 * disabled Back, and Return moving on without any prompt. It also checks the page's layout, both
 * in the full wizard and in a sheet that holds only this page. TextRect finds where a label's
 * wrapped text is actually drawn, so gaps are measured between the texts rather than between the
 * label widgets.
 */
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <algorithm>

#include "PlainPage.h"
#include "QtTestMain.h"
#include "Screenshot.h"
#include "TestApp.h"
#include "wizard/CPgWelcome.h"
#include "wizard/CWizSheet.h"
#include "wizard/RunWizard.h"

namespace pld {
namespace {

// Where the label's text lies within its parent: as high as its lines at the label's width,
// placed as the label aligns it.
QRect TextRect(const QLabel& label)
{
    // The text starts after the label's indent on the left; a negative indent counts as none.
    const QRect room = label.contentsRect().adjusted(std::max(label.indent(), 0), 0, 0, 0);
    // The height the text wraps to at that width.
    const int height =
        label.fontMetrics().boundingRect(room, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, label.text()).height();
    const QRect rect = label.geometry();
    // Top-aligned text starts at the label's top; otherwise it is centred, e.g. a 40-pixel label
    // with 20 pixels of text starts 10 pixels down.
    const int top = label.alignment() & Qt::AlignTop ? rect.top() : rect.top() + (rect.height() - height) / 2;
    // Geometry is relative to the parent, so rectangles from sibling labels can be compared
    // directly.
    return QRect(rect.left(), top, rect.width(), height);
}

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
        // Labels come in child order, which the expected list below follows.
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
        // The first page has nothing to go back to.
        QVERIFY(!sheet.BackButton()->isEnabled());
        // Return on the sheet acts as Next.
        QTest::keyClick(&sheet, Qt::Key_Return);
        QCOMPARE(sheet.ActiveIndex(), 1);
        QVERIFY(app.Prompts().Messages().empty());
    }

    void TheThingsAskedForAreEvenlySpacedAndWhole()
    {
        // In the wizard as it opens, sized by its larger pages, and in a sheet of its own size.
        for (const bool wholeWizard : {true, false}) {
            test::TestApp app;
            CWizSheet sheet(app.Get());
            if (wholeWizard) {
                // The full set of pages, so the sheet takes the size of its larger pages.
                AddWizardPages(sheet, app.Get());
            } else {
                sheet.AddPage(new CPgWelcome(app.Get(), sheet.State()));
                sheet.AddPage(new test::PlainPage(app.Prompts()));
            }
            sheet.show();
            // Lets the layout settle before any geometry is read.
            QApplication::processEvents();
            QList<QLabel*> labels = sheet.Page(0)->findChildren<QLabel*>();
            // Sorted top to bottom, index 2 is the "select" heading and 3 to 5 are the three
            // items.
            std::sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) { return a->y() < b->y(); });
            QCOMPARE(labels.size(), 6);
            for (const QLabel* label : labels)
                QVERIFY2(label->height() >= TextRect(*label).height(), qPrintable(label->text()));
            // The three items, one under the other with the same gap.
            const QRect first = TextRect(*labels[3]);
            const QRect second = TextRect(*labels[4]);
            const QRect third = TextRect(*labels[5]);
            QCOMPARE(third.top() - second.bottom(), second.top() - first.bottom());
            // And the heading above them as close.
            QCOMPARE(first.top() - TextRect(*labels[2]).bottom(), second.top() - first.bottom());
            // Only the full wizard's look is kept as a screenshot.
            if (wholeWizard)
                test::SaveScreenshot(sheet, "WelcomePage");
        }
    }
};

PLD_REGISTER_QT_TEST(WelcomePageTest);

} // namespace
} // namespace pld

#include "WelcomePageTest.moc"
