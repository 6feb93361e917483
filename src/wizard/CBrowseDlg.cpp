#include "wizard/CBrowseDlg.h"

#include <QDir>
#include <QHeaderView>
#include <QTreeView>
#include <QStandardPaths>

namespace pld {

namespace {

struct FilterEntry {
    const char* text;
    // Each letter in both cases: program files often carry upper-case names, and the host's
    // file names are matched with case.
    const char* patterns;
};

constexpr FilterEntry kFilters[] = {
    {"Program files (*.exe, *.com)", "*.[eE][xX][eE] *.[cC][oO][mM]"},
    {"Library files (*.dll)", "*.[dD][lL][lL]"},
    {"Component files (*.ocx, *.vbx)", "*.[oO][cC][xX] *.[vV][bB][xX]"},
    // Files without an extension too.
    {"All files (*.*)", "*"},
};

QString InitialDirectory()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty() && QDir(desktop).exists())
        return desktop;
    return QDir::rootPath();
}

} // namespace

QStringList CBrowseDlg::FilterTexts()
{
    QStringList texts;
    for (const FilterEntry& entry : kFilters)
        texts << QString::fromLatin1(entry.text);
    return texts;
}

CBrowseDlg::CBrowseDlg(QWidget* parent) : QFileDialog(parent, kTitle, InitialDirectory())
{
    // The same dialog on every system, so that its button reads OK and tests can drive it.
    setOption(QFileDialog::DontUseNativeDialog);
    // The patterns stay out of sight: the user reads the texts above.
    setOption(QFileDialog::HideNameFilterDetails);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
    setDefaultSuffix("exe");
    QStringList filters;
    for (const FilterEntry& entry : kFilters)
        filters << QString("%1 (%2)").arg(QString::fromLatin1(entry.text), QString::fromLatin1(entry.patterns));
    setNameFilters(filters);
    setLabelText(QFileDialog::Accept, tr("OK"));
    // Wide enough for the type and date columns of the file list.
    const int em = fontMetrics().averageCharWidth();
    resize(em * 110, em * 55);
    // The detail columns show their whole texts; the name column takes the rest.
    if (auto* files = findChild<QTreeView*>("treeView")) {
        QHeaderView* header = files->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

} // namespace pld
