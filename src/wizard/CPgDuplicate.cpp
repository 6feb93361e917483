/*
 * Lists the four answers for a definition that already exists locally, as radio buttons in one
 * exclusive button group. Each button's id is its preference value, so the clicked id is the
 * choice itself. The page opens on the application's global preference, and Next writes the
 * current choice back to it.
 */
#include "wizard/CPgDuplicate.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/CAssistantApp.h"
#include "app/DuplicatePreference.h"
#include "wizard/Artwork.h"

namespace pld {

namespace {

// A caption and the preference value its button stands for.
struct PreferenceChoice {
    const char* caption;
    int preference;
};

// In the order the page lists them.
constexpr PreferenceChoice kChoices[] = {
    {"&Make a backup of the existing local definition and add the new definition.", kDuplicateBackupOverwrite},
    {"&Leave the existing local definition in place and do not add the new definition.", kDuplicateNoOverwrite},
    {"&Replace the existing local definition with the new definition.", kDuplicateOverwrite},
    {"&Ask for your preference each time a conflict is encountered with a local definition.", kDuplicateAsk},
};

} // namespace

CPgDuplicate::CPgDuplicate(CAssistantApp& app, WizardState& /*state*/, QWidget* parent)
    : PropertyPage(app.GetPlatform().prompts, "Duplicate Definition Preference", parent),
      m_app(app),
      m_picture(new QLabel(this)),
      m_questionLabel(new QLabel("If an application definition that is being distributed already exists on a server "
                                 "as a local definition, what do you want to do?",
                                 this)),
      m_buttons(new QButtonGroup(this))
{
    m_picture->setPixmap(DuplicatePicture(devicePixelRatioF()));
    m_questionLabel->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    // The picture beside the question; the answers below have the page's whole width.
    auto* heading = new QHBoxLayout;
    heading->setSpacing(2 * layout->spacing());
    heading->addWidget(m_picture, 0, Qt::AlignTop);
    heading->addWidget(m_questionLabel, 1);
    layout->addLayout(heading);
    layout->addSpacing(layout->spacing());
    for (const PreferenceChoice& choice : kChoices) {
        auto* button = new QRadioButton(choice.caption, this);
        // The preference is the button's id, so Button() finds a button by its preference through
        // the group.
        m_buttons->addButton(button, choice.preference);
        layout->addWidget(button);
    }
    layout->addStretch(1);
    // idClicked comes only from the user's clicks. A check made in code sends nothing, so
    // OnInitDialog sets m_nChoice itself.
    connect(m_buttons, &QButtonGroup::idClicked, this, [this](int preference) { m_nChoice = preference; });
}

QRadioButton* CPgDuplicate::Button(int preference) const
{
    return qobject_cast<QRadioButton*>(m_buttons->button(preference));
}

void CPgDuplicate::OnInitDialog()
{
    PropertyPage::OnInitDialog();
    // If the global preference has no button, nothing is checked and the choice stays 0. Next then
    // stores that 0.
    m_nChoice = 0;
    if (QRadioButton* button = Button(m_app.m_nGlobalDuplicatePreference)) {
        button->setChecked(true);
        m_nChoice = m_app.m_nGlobalDuplicatePreference;
    }
}

int CPgDuplicate::OnWizardNext()
{
    // The value is stored as it stands, 0 included.
    m_app.m_nGlobalDuplicatePreference = m_nChoice;
    return PropertyPage::OnWizardNext();
}

} // namespace pld
