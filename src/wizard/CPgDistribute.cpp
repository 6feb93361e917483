#include "wizard/CPgDistribute.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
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

namespace pld {

namespace {

// The images of the summary's items.
enum Image { kGroupImage, kServerImage, kSuiteImage, kProgramImage, kApplicationsImage, kComponentImage };

QIcon ImageIcon(Image image)
{
    QStyle* style = QApplication::style();
    switch (image) {
    case kGroupImage: return style->standardIcon(QStyle::SP_DriveNetIcon);
    case kServerImage: return style->standardIcon(QStyle::SP_DirIcon);
    case kSuiteImage: return style->standardIcon(QStyle::SP_DirOpenIcon);
    case kProgramImage: return style->standardIcon(QStyle::SP_FileIcon);
    case kApplicationsImage: return style->standardIcon(QStyle::SP_ComputerIcon);
    case kComponentImage: return style->standardIcon(QStyle::SP_FileLinkIcon);
    }
    return {};
}

QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, const std::string& text, Image image)
{
    auto* item = new QTreeWidgetItem(parent, {ToQString(text)});
    item->setIcon(0, ImageIcon(image));
    return item;
}

} // namespace

CPgDistribute::CPgDistribute(CAssistantApp& app, WizardState& /*state*/, QWidget* parent)
    : PropertyPage(app.GetPlatform().prompts, "Distribute Applications", parent),
      m_app(app),
      m_introLabel(new QLabel(LoadString(ids::kDistributeReady), this)),
      m_settingsLabel(new QLabel(LoadString(ids::kCurrentSettingsLabel), this)),
      m_settingsTree(new QTreeWidget(this))
{
    m_introLabel->setWordWrap(true);
    m_settingsLabel->setBuddy(m_settingsTree);
    m_settingsTree->setHeaderHidden(true);
    m_settingsTree->setColumnCount(1);
    m_settingsTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_settingsTree->header()->setStretchLastSection(false);
    m_settingsTree->setExpandsOnDoubleClick(false);
    // Room for a small group and a few definitions without scrolling, in text units so that
    // it holds at any density.
    const QFontMetrics metrics(font());
    m_introLabel->setMinimumWidth(metrics.averageCharWidth() * 60);
    m_settingsTree->setMinimumHeight(metrics.lineSpacing() * 14);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_introLabel);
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
    m_strSelectedName.clear();
    const DistributionSummary summary =
        MakeDistributionSummary(m_app.m_ServerGroups.m_pSelectedGroup, m_app.m_pAppDefs.get(), m_app.m_nSourceMethod,
                                m_app.m_strShortCurrentServer);
    auto* group = new QTreeWidgetItem(m_settingsTree, {ToQString(summary.groupItem)});
    group->setIcon(0, ImageIcon(kGroupImage));
    auto* applications = new QTreeWidgetItem(m_settingsTree, {LoadString(ids::kApplicationsItem)});
    applications->setIcon(0, ImageIcon(kApplicationsImage));
    for (const std::string& server : summary.servers)
        AddItem(group, server, kServerImage);
    for (const SummaryApplication& application : summary.applications) {
        QTreeWidgetItem* item = AddItem(applications, application.name, application.suite ? kSuiteImage : kProgramImage);
        for (const std::string& component : application.components)
            AddItem(item, component, kComponentImage);
    }
    group->setExpanded(true);
    applications->setExpanded(true);
    m_settingsTree->scrollToItem(group);
}

void CPgDistribute::OnSelectionChanged()
{
    const QTreeWidgetItem* item = m_settingsTree->currentItem();
    if (item == nullptr || item->parent() == nullptr) {
        m_strSelectedName.clear();
        return;
    }
    m_strSelectedName = FromQString(item->text(0)).value_or(std::string()).substr(0, kMaxSelectedName);
}

void CPgDistribute::OnDoubleClick()
{
    if (m_strSelectedName.empty() || m_app.m_pAppDefs == nullptr)
        return;
    // A server path names no definition, so nothing opens.
    CAppDef* record = m_app.m_pAppDefs->FindByName(m_strSelectedName);
    if (record == nullptr)
        return;
    if (record->m_strType != "S") {
        CDetailsSheet sheet(m_app, *record, this);
        sheet.Edit(CDetailsSheet::Opener::DistributePage);
        return;
    }
    CSuiteDlg dialog(this, m_app, *m_app.m_pAppDefs, "View suite details", record, 1);
    dialog.SetReadOnly();
    dialog.exec();
}

bool CPgDistribute::OnWizardFinish()
{
    m_app.m_ServerGroups.Save(JoinPath(m_app.m_strCurrentServer, kServerIniName), m_app.m_strLastSelectedGroup);
    m_app.WriteGlobalDuplicatePreference();
    return PropertyPage::OnWizardFinish();
}

} // namespace pld
