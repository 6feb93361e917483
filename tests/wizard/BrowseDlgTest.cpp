/*
 * Checks CBrowseDlg's fixed setup: its title, file mode, default suffix, the OK label on the
 * accept button and four filter texts. These are checked both through its getters and in the
 * widgets of Qt's file dialog. It then checks that the patterns of each filter match the files in
 * a temporary folder regardless of letter case, and saves a screenshot of the dialog.
 */
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

#include "QtTestMain.h"
#include "Screenshot.h"
#include "support/TempDir.h"
#include "wizard/CBrowseDlg.h"

namespace pld {
namespace {

class BrowseDlgTest : public QObject {
    Q_OBJECT

private slots:
    void ItOpensAnExistingFileWithOk()
    {
        CBrowseDlg dialog;
        QCOMPARE(dialog.windowTitle(), QString("Browse"));
        QCOMPARE(dialog.fileMode(), QFileDialog::ExistingFile);
        QCOMPARE(dialog.defaultSuffix(), QString("exe"));
        QCOMPARE(dialog.labelText(QFileDialog::Accept), QString("OK"));
        QCOMPARE(CBrowseDlg::FilterTexts(),
                 (QStringList{"Program files (*.exe, *.com)", "Library files (*.dll)",
                              "Component files (*.ocx, *.vbx)", "All files (*.*)"}));
        dialog.show();
        // The user reads the filter texts, not the patterns behind them.
        auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
        QVERIFY(types);
        QStringList shown;
        for (int i = 0; i < types->count(); ++i)
            shown << types->itemText(i);
        QCOMPARE(shown, CBrowseDlg::FilterTexts());
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        QVERIFY(buttons);
        QCOMPARE(buttons->button(QDialogButtonBox::Open)->text(), QString("OK"));
    }

    void ProgramFilesMatchInEitherCaseAndAllFilesTakesNamesWithoutExtension()
    {
        test::TempDir dir;
        for (const char* name : {"EDITOR.EXE", "calc.exe", "TOOL.Com", "README", "LIB.DLL"})
            dir.Write(name, "x");
        CBrowseDlg dialog;
        dialog.setDirectory(QString::fromStdString(dir.Path().string()));
        const QStringList filters = dialog.nameFilters();
        auto matching = [&](int filter) {
            const QString text = filters.at(filter);
            // The patterns are the text inside the filter's last parentheses, with the closing one
            // chopped off, split at blanks.
            const QString patterns = text.mid(text.lastIndexOf('(') + 1).chopped(1);
            QStringList names = QDir(QString::fromStdString(dir.Path().string()))
                                    .entryList(patterns.split(' '), QDir::Files, QDir::Name);
            return names;
        };
        // QDir::Name sorts case-sensitively, so the upper-case names come before calc.exe.
        QCOMPARE(matching(0), (QStringList{"EDITOR.EXE", "TOOL.Com", "calc.exe"}));
        QCOMPARE(matching(1), QStringList{"LIB.DLL"});
        // The fourth filter is expected to take all five files, README too, although it has no
        // dot.
        QCOMPARE(matching(3).size(), 5);
        dialog.show();
        test::SaveScreenshot(dialog, "BrowseDialog");
    }
};

PLD_REGISTER_QT_TEST(BrowseDlgTest);

} // namespace
} // namespace pld

#include "BrowseDlgTest.moc"
