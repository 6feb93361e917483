/*
 * Tests the dialog that moves entries between a view list and a hide list and writes both back
 * into the caller's string vectors. The dialog is built on two std::vector<std::string> it later
 * rewrites. An empty element ends the names in each vector, and the lists show entries sorted
 * without regard to case. Entries move with Add, Remove or a double click. OK rewrites both
 * vectors in list order, and reject leaves them as they were. The helpers read a list's texts and
 * its selected rows so the tests can compare whole lists at once.
 */
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

#include "QtTestMain.h"
#include "Screenshot.h"
#include "wizard/CFilterDlg.h"

namespace pld {
namespace {

// Texts of every row, top to bottom.
QStringList Texts(const QListWidget& list)
{
    QStringList texts;
    for (int row = 0; row < list.count(); ++row)
        texts << list.item(row)->text();
    return texts;
}

// Indexes of the selected rows, in ascending order.
QList<int> SelectedRows(const QListWidget& list)
{
    QList<int> rows;
    for (int row = 0; row < list.count(); ++row) {
        if (list.item(row)->isSelected())
            rows << row;
    }
    return rows;
}

// A double click as a user makes it: the press of the first click, then the second.
void DoubleClick(QWidget* widget, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at)
{
    QTest::mouseClick(widget, button, modifiers, at);
    QTest::mouseDClick(widget, button, modifiers, at);
}

class FilterDlgTest : public QObject {
    Q_OBJECT

private slots:
    // The columns are the view rows selected and moved, the view texts left after Add, and the
    // rows selected afterwards. Moving B and D (rows 1 and 3) leaves A, C, E and selects row 1, C,
    // which now stands where B was. Moving the last row, 4, selects row 3, since row 4 is gone.
    // Moving all rows or none leaves nothing selected.
    void MovingSelectsTheEntryNowAtTheLowestMovedPosition_data()
    {
        QTest::addColumn<QList<int>>("moved");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QList<int>>("selectedAfter");
        QTest::newRow("second and fourth") << QList<int>{1, 3} << QStringList{"A", "C", "E"} << QList<int>{1};
        QTest::newRow("the last") << QList<int>{4} << QStringList{"A", "B", "C", "D"} << QList<int>{3};
        QTest::newRow("the first") << QList<int>{0} << QStringList{"B", "C", "D", "E"} << QList<int>{0};
        QTest::newRow("all") << QList<int>{0, 1, 2, 3, 4} << QStringList{} << QList<int>{};
        QTest::newRow("none") << QList<int>{} << QStringList{"A", "B", "C", "D", "E"} << QList<int>{};
    }
    void MovingSelectsTheEntryNowAtTheLowestMovedPosition()
    {
        QFETCH(QList<int>, moved);
        QFETCH(QStringList, left);
        QFETCH(QList<int>, selectedAfter);
        // The caller's arrays may hold empty elements after the names: they end the names.
        std::vector<std::string> view = {"C", "A", "E", "B", "D", "", "Z"};
        std::vector<std::string> hide;
        CFilterDlg dialog(view, hide);
        dialog.show();
        // The names are sorted, and "Z", after the empty element, never shows.
        QCOMPARE(Texts(*dialog.ViewList()), (QStringList{"A", "B", "C", "D", "E"}));
        // Remove starts disabled while the hide list is empty.
        QVERIFY(!dialog.RemoveButton()->isEnabled());
        for (const int row : moved)
            dialog.ViewList()->item(row)->setSelected(true);
        dialog.AddButton()->click();
        QCOMPARE(Texts(*dialog.ViewList()), left);
        QCOMPARE(SelectedRows(*dialog.ViewList()), selectedAfter);
        // Every moved entry lands in the hide list; with no rows selected, Add moves nothing.
        QCOMPARE(dialog.HideList()->count(), static_cast<int>(moved.size()));
        // Add stays enabled while entries remain to view, and Remove stays enabled once something
        // has been hidden.
        QCOMPARE(dialog.AddButton()->isEnabled(), !left.isEmpty());
        QCOMPARE(dialog.RemoveButton()->isEnabled(), !moved.isEmpty());
    }

    void DoubleClicksMoveAndOkWritesBothArraysInListOrder()
    {
        std::vector<std::string> view = {"Writer", "calc", "Editor"};
        // The empty element ends the names, so the hide list starts with Setup alone.
        std::vector<std::string> hide = {"Setup", ""};
        CFilterDlg dialog(view, hide);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QString("Filter Auto Discovered Applications"));
        QListWidget* viewList = dialog.ViewList();
        QListWidgetItem* editor = viewList->findItems("Editor", Qt::MatchExactly).first();
        editor->setSelected(true);
        // The item is selected first, and the clicks go to the viewport at its centre, because an
        // item view takes mouse events there.
        DoubleClick(viewList->viewport(), Qt::LeftButton, {}, viewList->visualItemRect(editor).center());
        // Editor moves over and sorts before Setup.
        QCOMPARE(Texts(*dialog.HideList()), (QStringList{"Editor", "Setup"}));
        QListWidgetItem* setup = dialog.HideList()->findItems("Setup", Qt::MatchExactly).first();
        setup->setSelected(true);
        DoubleClick(dialog.HideList()->viewport(), Qt::LeftButton, {},
                           dialog.HideList()->visualItemRect(setup).center());
        // The order is case-insensitive: "calc" comes before "Setup" and "Writer".
        QCOMPARE(Texts(*viewList), (QStringList{"calc", "Setup", "Writer"}));

        // Cancel leaves the arrays as they were.
        dialog.reject();
        // The vector keeps its trailing empty element untouched.
        QCOMPARE(hide, (std::vector<std::string>{"Setup", ""}));
        // Reopened after reject, the dialog still holds the moved entries, so OK writes them.
        dialog.show();
        dialog.OkButton()->click();
        QCOMPARE(view, (std::vector<std::string>{"calc", "Setup", "Writer"}));
        // Both vectors are rewritten to exactly the lists' entries, so hide loses its empty
        // element.
        QCOMPARE(hide, std::vector<std::string>{"Editor"});
    }

    void TheLabelsNameTheirListsAndTheKeysMove()
    {
        std::vector<std::string> view = {"Acme Calc[CALC.EXE]", "Acme Editor[EDITOR.EXE]", "[SETUP.EXE]",
                                         "Writer Professional Edition[WRITER32.EXE]"};
        std::vector<std::string> hide = {"Old Tool[OLDTOOL.EXE]"};
        CFilterDlg dialog(view, hide);
        dialog.show();
        // Every label must be one of the two list captions, and its buddy must be its own list;
        // any other label fails the test.
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            if (label->text() == "Applications to &View")
                QCOMPARE(label->buddy(), dialog.ViewList());
            else if (label->text() == "Applications to Hi&de")
                QCOMPARE(label->buddy(), dialog.HideList());
            else
                QFAIL("a label without its list");
        }
        QCOMPARE(dialog.AddButton()->text(), QString("&Add ->"));
        QCOMPARE(dialog.RemoveButton()->text(), QString("R&emove"));
        // OK is the default button, so Enter in the dialog presses it.
        QVERIFY(dialog.OkButton()->isDefault());
        // The keyboard alone: the list by its mnemonic, an entry, then Add by its mnemonic.
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Alt+V belongs to the "&View" label, so it focuses that label's buddy, the view list.
        QTest::keyClick(&dialog, Qt::Key_V, Qt::AltModifier);
        QVERIFY(dialog.ViewList()->hasFocus());
        // The row is made current and selected, so Add finds a selection to move.
        dialog.ViewList()->setCurrentRow(0);
        dialog.ViewList()->item(0)->setSelected(true);
        QTest::keyClick(&dialog, Qt::Key_A, Qt::AltModifier);
        // A mnemonic presses its button after a short animation.
        QTRY_COMPARE(dialog.HideList()->count(), 2);
        dialog.ViewList()->clearSelection();
        test::SaveScreenshot(dialog, "FilterDialog");
    }
};

PLD_REGISTER_QT_TEST(FilterDlgTest);

} // namespace
} // namespace pld

#include "FilterDlgTest.moc"
