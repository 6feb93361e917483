/*
 * Turns a distribution's result lines into a two-level tree: server headings under one root, with
 * suite, program and error entries beneath them. The first character of each line picks the kind
 * and icon, and the first two characters are cut off as its prefix. Sorting runs only once every
 * item exists, and expansion only after sorting.
 */
#include "wizard/SessionTree.h"

#include <QTreeWidget>

#include <algorithm>

#include "ui/QtText.h"
#include "wizard/Artwork.h"

namespace pld {

namespace {

QTreeWidgetItem* NewItem(QTreeWidgetItem* parent, const QString& text, int image)
{
    auto* item = new QTreeWidgetItem(parent, QStringList{text});
    item->setIcon(0, TreeImageIcon(image));
    return item;
}

void SortChildren(QTreeWidgetItem& parent)
{
    // takeChildren removes the items, so they are sorted as a plain list and added back;
    // stable_sort keeps names equal but for case, such as "a" and "A", in their run order.
    QList<QTreeWidgetItem*> children = parent.takeChildren();
    std::stable_sort(children.begin(), children.end(), [](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        return a->text(0).compare(b->text(0), Qt::CaseInsensitive) < 0;
    });
    parent.addChildren(children);
}

} // namespace

void FillSessionTree(QTreeWidget& tree, const std::vector<std::string>& resultLines)
{
    tree.clear();
    auto* root = new QTreeWidgetItem(QStringList{QString::fromLatin1(kSessionTreeRoot)});
    root->setIcon(0, TreeImageIcon(kImageTop));
    tree.addTopLevelItem(root);
    QTreeWidgetItem* parent = root;
    QTreeWidgetItem* lastServer = nullptr;
    std::vector<QTreeWidgetItem*> opened;
    for (const std::string& line : resultLines) {
        if (line.empty())
            break;
        // A line shorter than two characters gives empty text rather than a read past its end, so
        // "V" alone yields a heading with no caption.
        const QString text = ToQString(std::string_view(line).substr(std::min<size_t>(line.size(), 2)));
        switch (line.front()) {
        case 'V': parent = lastServer = NewItem(root, text, kImageServer); break;
        case 'S': NewItem(parent, text, kImageSuite); break;
        case 'P': NewItem(parent, text, kImageProgram); break;
        case 'E':
            NewItem(parent, text, kImageError);
            opened.push_back(parent);
            break;
        default: break;
        }
    }
    root->setExpanded(true);
    // Expanding needs the items in the tree, so it waits until the sorting has put them back.
    SortChildren(*root);
    if (lastServer)
        SortChildren(*lastServer);
    for (QTreeWidgetItem* item : opened)
        item->setExpanded(true);
}

} // namespace pld
