#include "wizard/CPgWelcome.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "StringTable.h"
#include "app/CAssistantApp.h"
#include "ui/QtText.h"

namespace pld {

namespace {

QLabel* WrappingLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

CPgWelcome::CPgWelcome(CAssistantApp& app, WizardState& /*state*/)
    : PropertyPage(app.GetPlatform().prompts, "Welcome"),
      m_title(WrappingLabel(this)),
      m_intro(WrappingLabel(this)),
      m_asked(WrappingLabel(this)),
      m_items{WrappingLabel(this), WrappingLabel(this), WrappingLabel(this)}
{
    QFont bold = m_title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.5);
    m_title->setFont(bold);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addSpacing(layout->spacing() * 2);
    layout->addWidget(m_intro);
    layout->addSpacing(layout->spacing());
    layout->addWidget(m_asked);
    // The three things asked for stand indented under their heading.
    for (QLabel* item : m_items) {
        item->setIndent(item->fontMetrics().averageCharWidth() * 3);
        layout->addWidget(item);
    }
    layout->addStretch(1);
}

void CPgWelcome::OnInitDialog()
{
    PropertyPage::OnInitDialog();
    m_title->setText(ToQString(LoadString(ids::kWelcomeTitle)));
    m_intro->setText(ToQString(LoadString(ids::kWelcomeIntro)));
    m_asked->setText(ToQString(LoadString(ids::kWelcomeAsked)));
    const int items[] = {ids::kWelcomeSource, ids::kWelcomeServers, ids::kWelcomeDefinitions};
    for (int i = 0; i < 3; ++i)
        m_items[i]->setText(ToQString(LoadString(items[i])));
    // A sheet does not ask its pages how high wrapped text is at the width it has: the page
    // takes a readable width and, at that narrowest width, the height of all its texts. Each
    // text then takes the lines it needs at the width it is given, no more, so that a wider
    // sheet leaves the same gap between them.
    const int width = fontMetrics().averageCharWidth() * 60;
    for (QLabel* label : findChildren<QLabel*>())
        label->setMinimumWidth(width - std::max(label->indent(), 0));
    setMinimumHeight(layout()->totalHeightForWidth(layout()->totalMinimumSize().width()));
}

} // namespace pld
