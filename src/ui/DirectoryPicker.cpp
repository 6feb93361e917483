#include "ui/DirectoryPicker.h"

#include <QDir>
#include <QFileDialog>

#include "ui/QtText.h"

namespace pld {

std::string PickDirectory(QWidget* owner, std::string_view title, int /*osMajorVersion*/, const DriveTable& /*drives*/)
{
    const QString current = QDir::currentPath();
    QFileDialog chooser(owner, ToQString(title));
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOption(QFileDialog::ShowDirsOnly);
    const bool picked = chooser.exec() == QDialog::Accepted && !chooser.selectedFiles().isEmpty();
    QDir::setCurrent(current);
    if (!picked)
        return {};
    QString path = QDir::cleanPath(chooser.selectedFiles().front());
    return FromQString(path).value_or(std::string());
}

} // namespace pld
