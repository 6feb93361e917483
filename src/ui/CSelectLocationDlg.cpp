/*
 * Lets the user choose a folder on a lettered drive of the drive table and returns it as drive
 * text. FindDrivePlace maps a host folder to a letter and folder names. Show rebuilds the list
 * from such a place: the root, each folder down to the place, then its subfolders, each item
 * tagged with its depth. Open turns an item back into a place by that depth, and accept either
 * opens the current item or chooses the shown place through DriveForm. The process's current
 * directory, recorded at construction, is restored in done and again in the destructor.
 */
#include "ui/CSelectLocationDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <system_error>

#include "ui/QtText.h"

namespace pld {

namespace {

// The depth is 0 for the drive's root item. The name is set only on subfolder items, since Open
// rebuilds path items by cutting the folder list.
constexpr int kDepthRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1;

std::filesystem::path Normalised(const std::filesystem::path& path)
{
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    // weakly_canonical resolves the part that exists and normalises the rest. On an error, the
    // lexical normal form is used instead, so the comparison still has a path.
    return error ? path.lexically_normal() : canonical;
}

// The components of a path, without the empty one that a trailing separator leaves.
std::vector<std::filesystem::path> Components(const std::filesystem::path& path)
{
    std::vector<std::filesystem::path> parts;
    // For example, "/srv/apps/" iterates "/", "srv", "apps", "", and only the last is dropped. A
    // trailing separator therefore does not change the depth.
    for (const std::filesystem::path& part : path)
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

std::filesystem::path HostFolder(const DriveMapping& drive, const DrivePlace& place)
{
    std::filesystem::path folder = drive.hostDirectory;
    for (const std::string& name : place.folders)
        folder /= name;
    return folder;
}

// The subfolders that the list shows: not hidden, with names the program's text can hold,
// sorted without regard to letter case.
QStringList Subfolders(const std::filesystem::path& folder)
{
    QStringList names;
    std::error_code error;
    const auto options = std::filesystem::directory_options::skip_permission_denied;
    // Iteration stops at the first error and keeps the names found so far. A folder that cannot be
    // opened gives an empty list.
    for (std::filesystem::directory_iterator entry(folder, options, error), end; !error && entry != end;
         entry.increment(error)) {
        std::error_code typeError;
        // An entry whose type cannot be read is treated as not a folder.
        if (!entry->is_directory(typeError))
            continue;
        const QString name = QString::fromStdString(entry->path().filename().string());
        // Names starting with "." are taken as hidden. A non-negative result means the name holds
        // a character the program's text cannot hold.
        if (name.startsWith('.') || FirstUnrepresentable(name) >= 0)
            continue;
        names << name;
    }
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    return names;
}

// Every level of the list stays open, so it draws no expand and collapse arrows.
class FolderList : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}
};

} // namespace

std::optional<DrivePlace> FindDrivePlace(const DriveTable& drives, const std::filesystem::path& hostFolder)
{
    const std::vector<std::filesystem::path> target = Components(Normalised(hostFolder));
    std::optional<DrivePlace> best;
    size_t bestDepth = 0;
    // Letters run from A to Z, and only a strictly deeper root replaces the best, so on equal
    // depth the lower letter stays.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const DriveMapping* drive = drives.Find(letter);
        if (drive == nullptr)
            continue;
        const std::vector<std::filesystem::path> root = Components(Normalised(drive->hostDirectory));
        // The drive's root must be a component-wise prefix of the target. With F on /srv, the
        // target /srv/apps/bin gives F and {"apps", "bin"}; a G on /srv/apps would win with
        // {"bin"}.
        if (root.size() > target.size() || !std::equal(root.begin(), root.end(), target.begin()))
            continue;
        if (best && root.size() <= bestDepth)
            continue;
        DrivePlace place;
        place.letter = letter;
        for (size_t i = root.size(); i < target.size(); ++i)
            place.folders.push_back(target[i].string());
        best = place;
        bestDepth = root.size();
    }
    return best;
}

std::string DriveForm(const DrivePlace& place)
{
    std::string form {place.letter, ':'};
    for (const std::string& name : place.folders) {
        // Each name goes through Qt into the program's text, and one that fails empties the whole
        // form. For example, F with {"APPS", "BIN"} gives "F:\APPS\BIN".
        const std::optional<std::string> text = FromQString(QString::fromStdString(name));
        if (!text)
            return {};
        form += '\\' + *text;
    }
    return form;
}

CSelectLocationDlg::CSelectLocationDlg(QWidget* owner, const DriveTable& drives)
    : QDialog(owner),
      m_drives(drives),
      m_currentDirectory(new QLabel(this)),
      m_directoryList(new FolderList(this)),
      m_driveCombo(new QComboBox(this))
{
    std::error_code error;
    // On an error the start directory stays empty, and RestoreCurrentDirectory then does nothing.
    m_startDirectory = std::filesystem::current_path(error);
    setWindowTitle(tr("Select Location"));

    auto* directoriesLabel = new QLabel(tr("&Directories:"), this);
    directoriesLabel->setBuddy(m_directoryList);
    m_currentDirectory->setTextInteractionFlags(Qt::NoTextInteraction);
    m_directoryList->setHeaderHidden(true);
    m_directoryList->setRootIsDecorated(false);
    m_directoryList->setItemsExpandable(false);
    m_directoryList->setUniformRowHeights(true);
    m_directoryList->setIndentation(m_directoryList->fontMetrics().averageCharWidth() * 2);
    m_directoryList->setMinimumSize(m_directoryList->fontMetrics().averageCharWidth() * 34,
                                    m_directoryList->fontMetrics().lineSpacing() * 11);
    auto* drivesLabel = new QLabel(tr("Dri&ves:"), this);
    drivesLabel->setBuddy(m_driveCombo);
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const DriveMapping* drive = m_drives.Find(letter);
        if (drive == nullptr)
            continue;
        // The network name is shown when the mapping has one, else the host directory. The item
        // data holds the letter so that Show can find the row.
        const QString where = drive->networkName.empty() ? QString::fromStdString(drive->hostDirectory.string())
                                                         : ToQString(drive->networkName);
        m_driveCombo->addItem(QString("%1:  %2").arg(QChar(letter), where), QChar(letter));
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    m_okButton = buttons->button(QDialogButtonBox::Ok);
    m_cancelButton = buttons->button(QDialogButtonBox::Cancel);
    m_okButton->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSelectLocationDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSelectLocationDlg::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(directoriesLabel, 0, 0);
    layout->addWidget(m_currentDirectory, 1, 0);
    layout->addWidget(m_directoryList, 2, 0);
    layout->addWidget(drivesLabel, 3, 0);
    layout->addWidget(m_driveCombo, 4, 0);
    layout->addWidget(buttons, 0, 1, 5, 1, Qt::AlignTop);
    layout->setRowStretch(2, 1);
    layout->setHorizontalSpacing(layout->horizontalSpacing() * 2);

    connect(m_directoryList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { Open(item); });
    // Choosing a drive in the combo shows that drive's root, with no folders.
    connect(m_driveCombo, &QComboBox::activated, this, [this](int index) {
        DrivePlace root;
        root.letter = m_driveCombo->itemData(index).toChar().toLatin1();
        Show(root);
        m_directoryList->setFocus(Qt::OtherFocusReason);
    });

    // The place is found from the directory recorded above; the first drive's root is the
    // fallback.
    if (std::optional<DrivePlace> start = FindDrivePlace(m_drives, m_startDirectory)) {
        Show(*start);
    } else if (m_driveCombo->count() > 0) {
        DrivePlace root;
        root.letter = m_driveCombo->itemData(0).toChar().toLatin1();
        Show(root);
    }
    // Show sets m_place only for a letter the table holds, so with no drives OK stays disabled.
    m_okButton->setEnabled(m_place.has_value());
}

CSelectLocationDlg::~CSelectLocationDlg()
{
    RestoreCurrentDirectory();
}

void CSelectLocationDlg::RestoreCurrentDirectory()
{
    std::error_code error;
    // The directory is changed only when it differs from the recorded one; errors are ignored.
    if (!m_startDirectory.empty() && std::filesystem::current_path(error) != m_startDirectory)
        std::filesystem::current_path(m_startDirectory, error);
}

void CSelectLocationDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The list takes focus only on the first showing.
    if (m_firstShow) {
        m_firstShow = false;
        m_directoryList->setFocus(Qt::OtherFocusReason);
    }
}

void CSelectLocationDlg::Show(const DrivePlace& place)
{
    const DriveMapping* drive = m_drives.Find(place.letter);
    if (drive == nullptr)
        return;
    m_place = place;
    m_currentDirectory->setText(ToQString(DriveForm(place)));
    {
        // The combo's signals are blocked while it follows the place, so this selection is not
        // handled as a user's choice.
        const QSignalBlocker quiet(m_driveCombo);
        m_driveCombo->setCurrentIndex(m_driveCombo->findData(QChar(place.letter)));
    }

    m_directoryList->clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    // The root item, shown as "F:\", has depth 0 and is always drawn open.
    auto* item = new QTreeWidgetItem(m_directoryList, QStringList {QString("%1:\\").arg(QChar(place.letter))});
    item->setIcon(0, open);
    item->setData(0, kDepthRole, 0);
    int depth = 0;
    for (const std::string& name : place.folders) {
        item = new QTreeWidgetItem(item, QStringList {QString::fromStdString(name)});
        item->setIcon(0, open);
        item->setData(0, kDepthRole, ++depth);
    }
    QTreeWidgetItem* current = item;
    // Subfolders hang under the last path item, one level deeper, and carry their names for Open.
    for (const QString& name : Subfolders(HostFolder(*drive, place))) {
        auto* subfolder = new QTreeWidgetItem(current, QStringList {name});
        subfolder->setIcon(0, closed);
        subfolder->setData(0, kDepthRole, depth + 1);
        subfolder->setData(0, kNameRole, name);
    }
    // FolderList draws no arrows and items cannot be expanded by the user, so everything is
    // expanded here.
    m_directoryList->expandAll();
    m_directoryList->setCurrentItem(current);
    m_directoryList->scrollToItem(current);
}

void CSelectLocationDlg::Open(const QTreeWidgetItem* item)
{
    if (item == nullptr || !m_place)
        return;
    DrivePlace place = *m_place;
    // A depth up to the folder count is a path item, so the list is cut back. For example, with
    // {"APPS", "BIN"}, "APPS" (depth 1) gives {"APPS"} and the root gives {}. A deeper item is a
    // subfolder, and its name is appended.
    const auto depth = static_cast<size_t>(item->data(0, kDepthRole).toInt());
    if (depth <= place.folders.size())
        place.folders.resize(depth);
    else
        place.folders.push_back(item->data(0, kNameRole).toString().toStdString());
    Show(place);
}

void CSelectLocationDlg::accept()
{
    if (!m_place)
        return;
    // Another folder of the list is opened first, as a double click would open it.
    const QTreeWidgetItem* item = m_directoryList->currentItem();
    // Path items are shallower and subfolders one level deeper, so only the shown folder's item
    // has this depth.
    if (item != nullptr && static_cast<size_t>(item->data(0, kDepthRole).toInt()) != m_place->folders.size()) {
        Open(item);
        return;
    }
    const std::string folder = DriveForm(*m_place);
    // A name that has no place in drive form leaves the dialog open with nothing chosen.
    if (folder.empty())
        return;
    m_strFolder = folder;
    QDialog::accept();
}

void CSelectLocationDlg::done(int result)
{
    // done runs for both OK and Cancel, so the directory is restored before the dialog closes.
    RestoreCurrentDirectory();
    QDialog::done(result);
}

} // namespace pld
