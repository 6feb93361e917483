/*
 * Builds a summary tree of the coming distribution each time the page is shown, from the selected
 * server group, the collection, the source method and the short source server path. Changing the
 * current item records the item's text, but only for items below the top level. A double click
 * looks that text up in the collection and opens the definition's details sheet, or a read-only
 * suite dialog for a suite. Finish saves the server groups to the INI file on the current server,
 * together with the last selected group, and writes the global duplicate preference before the
 * base class finishes.
 */
#include "wizard/CPgDistribute.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "StringTable.h"
#include "app/CAssistantApp.h"
#include "details/CDetailsSheet.h"
#include "details/CSuiteDlg.h"
#include "distribute/WizardChecks.h"
#include "model/CAppDefList.h"
#include "model/DefinitionsLayout.h"
#include "platform/Text.h"
#include "ui/QtText.h"
#include "wizard/Artwork.h"

namespace pld {

namespace {

// An item with its picture of the program's tree image strip.
QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, const QString& text, TreeImage image)
{
    // The new item is appended under parent, which takes ownership of it.
    auto* item = new QTreeWidgetItem(parent, {text});
    item->setIcon(0, TreeImageIcon(image));
    return item;
}

} // namespace

CPgDistribute::CPgDistribute(CAssistantApp& app, WizardState& /*state*/, QWidget* parent)
    : PropertyPage(app.GetPlatform().prompts, "Distribute Applications", parent),
      m_app(app),
      m_picture(new QLabel(this)),
      m_introLabel(new QLabel(LoadString(ids::kDistributeReady), this)),
      m_settingsLabel(new QLabel(LoadString(ids::kCurrentSettingsLabel), this)),
      m_settingsTree(new QTreeWidget(this))
{
    // The picture is drawn for the page's device pixel ratio, so it stays sharp on high-density
    // screens.
    m_picture->setPixmap(DistributePicture(devicePixelRatioF()));
    m_introLabel->setWordWrap(true);
    m_settingsLabel->setBuddy(m_settingsTree);
    m_settingsTree->setHeaderHidden(true);
    m_settingsTree->setColumnCount(1);
    // The column takes the width of its contents and does not stretch. A long name then brings a
    // horizontal scroll bar instead of being cut off.
    m_settingsTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_settingsTree->header()->setStretchLastSection(false);
    // A double click opens details, so it must not expand or collapse the item as well.
    m_settingsTree->setExpandsOnDoubleClick(false);
    // Sizes in text units, so that they hold at any density.
    const QFontMetrics metrics(font());
    // Example: with an average character width of 7 pixels, the text is at least 364 pixels wide.
    const int introWidth = metrics.averageCharWidth() * 52;
    m_introLabel->setMinimumWidth(introWidth);
    // A window's smallest height comes from minimum sizes, which leave out the lines that
    // wrapping adds: the text keeps room for all of its lines at its narrowest.
    m_introLabel->setMinimumHeight(m_introLabel->heightForWidth(introWidth));
    // Room for a small group and a few definitions without scrolling.
    m_settingsTree->setMinimumHeight(metrics.lineSpacing() * 14);

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QHBoxLayout;
    // The gap beside the picture is twice the layout's usual spacing.
    heading->setSpacing(2 * layout->spacing());
    heading->addWidget(m_picture, 0, Qt::AlignTop);
    heading->addWidget(m_introLabel, 1);
    layout->addLayout(heading);
    layout->addSpacing(layout->spacing());
    layout->addWidget(m_settingsLabel);
    layout->addWidget(m_settingsTree, 1);

    connect(m_settingsTree, &QTreeWidget::currentItemChanged, this, &CPgDistribute::OnSelectionChanged);
    connect(m_settingsTree, &QTreeWidget::itemDoubleClicked, this, &CPgDistribute::OnDoubleClick);
}

bool CPgDistribute::OnSetActive()
{
    FillTree();
    return PropertyPage::OnSetActive();
}

void CPgDistribute::FillTree()
{
    m_settingsTree->clear();
    // The old items are gone, so a name recorded from them must not survive.
    m_strSelectedName.clear();
    // MakeDistributionSummary chooses the contents; this code only draws them. There are two
    // top-level items: the group with its servers, and the Applications heading with each
    // definition and that definition's components. Suites get the suite image.
    const DistributionSummary summary =
        MakeDistributionSummary(m_app.m_ServerGroups.m_pSelectedGroup, m_app.m_pAppDefs.get(), m_app.m_nSourceMethod,
                                m_app.m_strShortCurrentServer);
    QTreeWidgetItem* root = m_settingsTree->invisibleRootItem();
    QTreeWidgetItem* group = AddItem(root, ToQString(summary.groupItem), kImageTop);
    QTreeWidgetItem* applications = AddItem(root, LoadString(ids::kApplicationsItem), kImageHeading);
    for (const std::string& server : summary.servers)
        AddItem(group, ToQString(server), kImageServer);
    for (const SummaryApplication& application : summary.applications) {
        QTreeWidgetItem* item =
            AddItem(applications, ToQString(application.name), application.suite ? kImageSuite : kImageProgram);
        for (const std::string& component : application.components)
            AddItem(item, ToQString(component), kImageComponent);
    }
    group->setExpanded(true);
    applications->setExpanded(true);
    m_settingsTree->scrollToItem(group);
}

void CPgDistribute::OnSelectionChanged()
{
    const QTreeWidgetItem* item = m_settingsTree->currentItem();
    // Top-level items (the group and the Applications heading) have no parent, so they leave no
    // name.
    if (item == nullptr || item->parent() == nullptr) {
        m_strSelectedName.clear();
        return;
    }
    // Text that cannot be converted becomes empty. Only the first kMaxSelectedName (100) bytes are
    // kept.
    m_strSelectedName = FromQString(item->text(0)).value_or(std::string()).substr(0, kMaxSelectedName);
}

void CPgDistribute::OnDoubleClick()
{
    // With no name or no collection, a double click does nothing.
    if (m_strSelectedName.empty() || m_app.m_pAppDefs == nullptr)
        return;
    // A server path names no definition, so nothing opens.
    CAppDef* record = m_app.m_pAppDefs->FindByName(m_strSelectedName);
    if (record == nullptr)
        return;
    // A definition of type "S" gets the suite dialog; every other type gets the details sheet,
    // opened as from this page.
    if (record->m_strType != "S") {
        CDetailsSheet sheet(m_app, *record, this);
        sheet.Edit(CDetailsSheet::Opener::DistributePage);
        return;
    }
    CSuiteDlg dialog(this, m_app, *m_app.m_pAppDefs, "View suite details", record, 1);
    // Read-only, so nothing can be changed from the last page.
    dialog.SetReadOnly();
    dialog.exec();
}

bool CPgDistribute::OnWizardFinish()
{
    // The file is kServerIniName in the current server's directory.
    m_app.m_ServerGroups.Save(JoinPath(m_app.m_strCurrentServer, kServerIniName), m_app.m_strLastSelectedGroup);
    m_app.WriteGlobalDuplicatePreference();
    return PropertyPage::OnWizardFinish();
}

} // namespace pld
