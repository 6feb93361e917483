/*
 * Qt tests for the folder picker that names host folders through mapped drives. The tests cover
 * FindDrivePlace with DriveForm, then CSelectLocationDlg: where it opens, keyboard and mouse
 * navigation, switching drives, and an empty drive table. They also cover which dialog
 * PickDirectory shows for each version. Drives builds a temporary tree, maps F and G, and moves
 * the current directory, restoring it when destroyed. WhenModalOpens queues work that runs inside
 * a modal dialog's own event loop, so a test can drive a dialog that PickDirectory is blocked on.
 */
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <functional>

#include "QtTestMain.h"
#include "ShowActive.h"
#include "Screenshot.h"
#include "support/TempDir.h"
#include "ui/CSelectLocationDlg.h"
#include "ui/DirectoryPicker.h"

namespace pld {
namespace {

namespace fs = std::filesystem;

// Folders for two drives: F holds APPS (with BIN and lib), Data and a hidden folder; G holds
// TOOLS. The process works in `outside`, which no drive holds, until the test moves it.
class Drives {
public:
    // Creates the folders, maps F and G, then moves into outside. m_previous was captured before
    // this, since it is declared ahead of m_dir, so it holds the directory the test started in.
    Drives()
    {
        for (const char* folder : {"f/APPS/BIN", "f/APPS/lib", "f/Data", "f/.cache", "g/TOOLS", "outside/deep"})
            fs::create_directories(m_dir.Path() / folder);
        m_table.Map('F', m_dir.Path() / "f");
        // The third argument appears after the drive letter in the dialog's drive list, as
        // TheDialogOpensWhereTheCurrentDirectoryLies checks.
        m_table.Map('G', m_dir.Path() / "g", "\\\\NORTH\\SYS");
        Enter("outside");
    }
    // Restoring the current directory runs in the destructor body, before m_dir is destroyed, so
    // the temporary folder is no longer the working directory at that point.
    ~Drives() { QDir::setCurrent(m_previous); }

    // QVERIFY here returns only from Enter; a failed move still marks the test as failed.
    void Enter(const char* folder) { QVERIFY(QDir::setCurrent(QString::fromStdString(m_dir / folder))); }
    fs::path Host(const char* folder) const { return m_dir.Path() / folder; }
    const DriveTable& Table() const { return m_table; }

private:
    QString m_previous = QDir::currentPath();
    test::TempDir m_dir;
    DriveTable m_table;
};

// What the list shows, one entry a line, indented by depth.
QStringList Entries(const QTreeWidget& list)
{
    QStringList entries;
    // std::function lets the lambda call itself. Each level adds two spaces, so the F root, APPS
    // below it and BIN below that read "F:\", "  APPS", "    BIN".
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
        entries << QString(depth * 2, ' ') + item->text(0);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        walk(list.topLevelItem(i), 0);
    return entries;
}

QTreeWidgetItem* Entry(const QTreeWidget& list, const QString& text)
{
    // Searches every level for an exact text match. When several match, the first in the tree's
    // order wins, and no match gives nullptr.
    const QList<QTreeWidgetItem*> found = list.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

void DoubleClick(QTreeWidget& list, const QString& text)
{
    QTreeWidgetItem* item = Entry(list, text);
    QVERIFY2(item != nullptr, qPrintable(text));
    const QPoint at = list.visualItemRect(item).center();
    // A single click comes before the double click, as a user's would, both at the centre of the
    // item.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
}

// Runs `work` on the modal window that the next call opens.
void WhenModalOpens(std::function<void(QWidget&)> work)
{
    // A zero-delay timer fires only when the event loop next runs, which is inside the modal
    // dialog's own loop. So work acts on that dialog while the test's call is still blocked in it.
    QTimer::singleShot(0, [work] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal != nullptr);
        work(*modal);
    });
}

class DirectoryPickerTest : public QObject {
    Q_OBJECT

private slots:
    void AHostFolderIsNamedThroughTheDriveThatHoldsIt()
    {
        Drives drives;
        DriveTable table = drives.Table();
        // H maps a folder inside F, so paths under f/APPS lie on two drives.
        table.Map('H', drives.Host("f/APPS"));
        struct Case {
            const char* folder;
            const char* form;
        };
        // f/Data/../APPS/lib shows that the path is normalized before matching. outside and the
        // empty folder, which is the temporary root itself, lie on no drive and give an empty
        // form.
        const Case cases[] = {
            {"f", "F:"},
            {"f/", "F:"},
            {"f/Data", "F:\\Data"},
            {"f/Data/../APPS/lib", "H:\\lib"}, // the deeper drive wins
            {"f/APPS", "H:"},
            {"g/TOOLS", "G:\\TOOLS"},
            {"outside", ""},
            {"", ""},
        };
        for (const Case& c : cases) {
            const std::optional<DrivePlace> place = FindDrivePlace(table, drives.Host(c.folder));
            QCOMPARE(place ? DriveForm(*place) : std::string(), std::string(c.form));
        }
        // A folder whose name merely begins like a drive's folder is not on that drive.
        fs::create_directories(drives.Host("f2"));
        QVERIFY(!FindDrivePlace(table, drives.Host("f2")));
    }

    void TheDialogOpensWhereTheCurrentDirectoryLies()
    {
        Drives drives;
        // Opened inside F:\APPS, the list shows the drive root, the folder opened and its
        // children. The opened folder is current and has focus.
        drives.Enter("f/APPS");
        CSelectLocationDlg dialog(nullptr, drives.Table());
        QVERIFY(test::ShowActive(dialog));
        QCOMPARE(dialog.windowTitle(), QString("Select Location"));
        QCOMPARE(dialog.CurrentDirectoryLabel()->text(), QString("F:\\APPS"));
        QCOMPARE(Entries(*dialog.DirectoryList()), (QStringList {"F:\\", "  APPS", "    BIN", "    lib"}));
        QCOMPARE(dialog.DirectoryList()->currentItem()->text(0), QString("APPS"));
        QCOMPARE(QApplication::focusWidget(), dialog.DirectoryList());
        QCOMPARE(dialog.DriveCombo()->count(), 2);
        QCOMPARE(dialog.DriveCombo()->currentText().left(2), QString("F:"));
        // The second drive's entry adds the text given to Map, after two spaces.
        QCOMPARE(dialog.DriveCombo()->itemText(1), QString("G:  \\\\NORTH\\SYS"));
    }

    void OkOnTheRootGivesTheBareDrive()
    {
        Drives drives;
        CSelectLocationDlg dialog(nullptr, drives.Table());
        dialog.show();
        // No drive holds the current directory: the first drive's root.
        QCOMPARE(dialog.CurrentDirectoryLabel()->text(), QString("F:"));
        // APPS and Data are listed, but the hidden .cache is not.
        QCOMPARE(Entries(*dialog.DirectoryList()), (QStringList {"F:\\", "  APPS", "  Data"}));
        dialog.OkButton()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.GetFolder(), std::string("F:"));
    }

    void AFolderIsOpenedFirstAndThenChosen()
    {
        Drives drives;
        CSelectLocationDlg dialog(nullptr, drives.Table());
        QVERIFY(test::ShowActive(dialog));
        QTreeWidget& list = *dialog.DirectoryList();
        // The keyboard: Down to APPS, Enter opens it, Enter again chooses it.
        QTest::keyClick(&list, Qt::Key_Down);
        QTest::keyClick(&list, Qt::Key_Return);
        // The first Return only opens APPS: the dialog stays open and APPS becomes the current
        // folder.
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.CurrentDirectoryLabel()->text(), QString("F:\\APPS"));
        QCOMPARE(list.currentItem()->text(0), QString("APPS"));
        QTest::keyClick(&list, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.GetFolder(), std::string("F:\\APPS"));

        // The mouse: a double click opens, a click selects, OK opens the selected one.
        CSelectLocationDlg again(nullptr, drives.Table());
        again.show();
        DoubleClick(*again.DirectoryList(), "APPS");
        DoubleClick(*again.DirectoryList(), "lib");
        QCOMPARE(again.CurrentDirectoryLabel()->text(), QString("F:\\APPS\\lib"));
        // APPS is selected while lib is open. The first OK opens the selection instead of
        // accepting, and the list falls back to APPS's children; the second OK accepts.
        again.DirectoryList()->setCurrentItem(Entry(*again.DirectoryList(), "APPS"));
        again.OkButton()->click();
        QVERIFY(again.isVisible());
        QCOMPARE(Entries(*again.DirectoryList()), (QStringList {"F:\\", "  APPS", "    BIN", "    lib"}));
        again.OkButton()->click();
        QCOMPARE(again.GetFolder(), std::string("F:\\APPS"));
    }

    void AnotherDriveIsChosenFromTheDriveList()
    {
        Drives drives;
        CSelectLocationDlg dialog(nullptr, drives.Table());
        QVERIFY(test::ShowActive(dialog));
        // Alt+V moves focus to the drive list. Down there switches the folder list to G's root at
        // once and hands focus back to the folder list. Alt+D also focuses the folder list.
        QTest::keyClick(&dialog, Qt::Key_V, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), dialog.DriveCombo());
        QTest::keyClick(dialog.DriveCombo(), Qt::Key_Down);
        QCOMPARE(dialog.CurrentDirectoryLabel()->text(), QString("G:"));
        QCOMPARE(Entries(*dialog.DirectoryList()), (QStringList {"G:\\", "  TOOLS"}));
        QCOMPARE(QApplication::focusWidget(), dialog.DirectoryList());
        QTest::keyClick(&dialog, Qt::Key_D, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), dialog.DirectoryList());
    }

    void WithoutDrivesNothingCanBeChosen()
    {
        Drives drives;
        // With an empty table there are no drives or entries and OK is disabled, so Return on the
        // list leaves the chosen folder empty.
        CSelectLocationDlg dialog(nullptr, DriveTable());
        dialog.show();
        QCOMPARE(dialog.DriveCombo()->count(), 0);
        QCOMPARE(dialog.DirectoryList()->topLevelItemCount(), 0);
        QVERIFY(!dialog.OkButton()->isEnabled());
        QTest::keyClick(dialog.DirectoryList(), Qt::Key_Return);
        QCOMPARE(dialog.GetFolder(), std::string());
    }

    void VersionThreeUsesTheLocationDialogAndKeepsTheCurrentDirectory()
    {
        Drives drives;
        drives.Enter("g/TOOLS");
        const QString before = QDir::currentPath();
        // Inside the modal loop, the work opens G's root, then switches to F by emitting
        // activated, which setCurrentIndex alone does not send. It then opens Data and accepts.
        WhenModalOpens([](QWidget& modal) {
            auto* dialog = qobject_cast<CSelectLocationDlg*>(&modal);
            QVERIFY(dialog != nullptr);
            // The caller's title is not used: the dialog has its own caption.
            QCOMPARE(dialog->windowTitle(), QString("Select Location"));
            DoubleClick(*dialog->DirectoryList(), "G:\\");
            dialog->DriveCombo()->setCurrentIndex(0);
            emit dialog->DriveCombo()->activated(0);
            DoubleClick(*dialog->DirectoryList(), "Data");
            dialog->OkButton()->click();
        });
        QCOMPARE(PickDirectory(nullptr, "Select Pellucidor Server", 3, drives.Table()), std::string("F:\\Data"));
        // The current directory is the same after the pick as before it, both here and after the
        // Escape below, which gives an empty string.
        QCOMPARE(QDir::currentPath(), before);

        WhenModalOpens([](QWidget& modal) {
            auto* dialog = qobject_cast<CSelectLocationDlg*>(&modal);
            QVERIFY(dialog != nullptr);
            DoubleClick(*dialog->DirectoryList(), "G:\\");
            QTest::keyClick(dialog->DirectoryList(), Qt::Key_Escape);
        });
        QCOMPARE(PickDirectory(nullptr, "Select Path", 3, drives.Table()), std::string());
        QCOMPARE(QDir::currentPath(), before);
    }

    void OtherVersionsUseTheFolderChooserWithTheCallersTitle()
    {
        Drives drives;
        const QString before = QDir::currentPath();
        QString title;
        // Version 4 opens a QFileDialog titled with the caller's text, and rejecting it gives an
        // empty string.
        WhenModalOpens([&title](QWidget& modal) {
            title = modal.windowTitle();
            QVERIFY(qobject_cast<QFileDialog*>(&modal) != nullptr);
            static_cast<QDialog&>(modal).reject();
        });
        QCOMPARE(PickDirectory(nullptr, "Select Path", 4, drives.Table()), std::string());
        QCOMPARE(title, QString("Select Path"));

        struct Case {
            const char* folder;
            std::string picked;
        };
        // A folder on a drive comes back in drive form, a drive's own folder as the bare drive,
        // and a folder on no drive as its unchanged host path.
        const Case cases[] = {
            {"f/APPS/BIN", "F:\\APPS\\BIN"},
            {"g", "G:"},
            {"outside/deep", drives.Host("outside/deep").string()},
        };
        for (const Case& c : cases) {
            const QString folder = QString::fromStdString(drives.Host(c.folder).string());
            WhenModalOpens([folder](QWidget& modal) {
                auto* chooser = qobject_cast<QFileDialog*>(&modal);
                QVERIFY(chooser != nullptr);
                // Both setDirectory and selectFile point at the folder before accept, so the
                // folder itself is what gets chosen.
                chooser->setDirectory(folder);
                chooser->selectFile(folder);
                static_cast<QDialog*>(chooser)->accept(); // QFileDialog::accept, reached through QDialog
            });
            QCOMPARE(PickDirectory(nullptr, "Select Pellucidor Server", 5, drives.Table()), c.picked);
            QCOMPARE(QDir::currentPath(), before);
        }
    }

    void Screenshot()
    {
        Drives drives;
        drives.Enter("f/APPS");
        CSelectLocationDlg dialog(nullptr, drives.Table());
        // Saves an image of the dialog opened at F:\APPS under the name SelectLocationDialog.
        test::SaveScreenshot(dialog, "SelectLocationDialog");
    }
};

PLD_REGISTER_QT_TEST(DirectoryPickerTest);

} // namespace
} // namespace pld

#include "DirectoryPickerTest.moc"
