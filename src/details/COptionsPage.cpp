/*
 * Edits a definition's monitoring mode and five flags, keeping them as copies until SaveTo writes
 * them back. The constructor turns the record's letters into 0/1 flags and a mode letter.
 * OnInitDialog maps the letter to a combo index and applies the mode's rules, DoDataExchange moves
 * only the flags between members and check boxes, and OnKillActive turns the combo index back into
 * the letter that SaveTo stores. Each change of the combo reruns ApplyModeRules.
 */
#include "details/COptionsPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/CAssistantApp.h"
#include "details/DetailsSheetState.h"
#include "model/CAppDef.h"
#include "platform/Text.h"
#include "ui/DataExchange.h"

namespace pld {

namespace {

constexpr int kSourceExistingServer = 3;
constexpr int kPlatformDos = 1;

// Enabling leaves the box's check as it was; disabling also unchecks it, so a flag the mode
// forbids cannot stay set.
void Clear(QCheckBox& box, bool enabled)
{
    box.setEnabled(enabled);
    if (!enabled)
        box.setChecked(false);
}

} // namespace

COptionsPage::COptionsPage(CAssistantApp& app, DetailsSheetState& state, CAppDef* record, QWidget* parent)
    : PropertyPage(app.GetPlatform().prompts, tr("Options"), parent),
      m_app(app),
      m_state(state),
      m_cbMode(new QComboBox(this)),
      m_grpMonitoring(new QGroupBox(tr("Monitoring Options"), this)),
      m_grpMail(new QGroupBox(tr("Mail Notification"), this)),
      m_chkQueuing(new QCheckBox(tr("&Queuing"), m_grpMonitoring)),
      m_chkEarlyDetection(new QCheckBox(tr("&Early Detection"), m_grpMonitoring)),
      m_chkMailUnavailable(new QCheckBox(tr("Un&available"), m_grpMail)),
      m_chkMailUnauthorized(new QCheckBox(tr("Unauthorize&d"), m_grpMail)),
      m_chkMailLimit(new QCheckBox(tr("Exceeded &License Limit"), m_grpMail)),
      m_pRecord(record)
{
    // Each flag is 1 only for its exact letter, so "q" gives 0; without a record the flags stay 0
    // and the empty letter later shows as Metered.
    if (record) {
        m_strModeLetter = record->m_strMonitorMode;
        m_nQueuing = record->m_strQueuing == "Q";
        m_nEarlyDetection = record->m_strEarlyDetection == "E";
        m_nMailUnavailable = record->m_strMailUnavailable == "R";
        m_nMailUnauthorized = record->m_strMailUnauthorized == "U";
        m_nMailLimit = record->m_strMailLimit == "E";
    }

    // The controls are made in their tab order (the initialisers above), labels after them.
    auto* modeLabel = new QLabel(tr("&Monitoring Mode:"), this);
    modeLabel->setBuddy(m_cbMode);
    m_cbMode->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    auto* monitoring = new QVBoxLayout(m_grpMonitoring);
    monitoring->addWidget(m_chkQueuing);
    monitoring->addWidget(m_chkEarlyDetection);
    monitoring->addStretch();
    auto* mail = new QVBoxLayout(m_grpMail);
    mail->addWidget(m_chkMailUnavailable);
    mail->addWidget(m_chkMailUnauthorized);
    mail->addWidget(m_chkMailLimit);
    mail->addStretch();

    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(modeLabel);
    modeRow->addWidget(m_cbMode);
    modeRow->addStretch();
    auto* groups = new QHBoxLayout;
    groups->addWidget(m_grpMonitoring, 1);
    groups->addWidget(m_grpMail, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(modeRow);
    layout->addLayout(groups);
    layout->addStretch();

    connect(m_cbMode, &QComboBox::currentIndexChanged, this, &COptionsPage::ApplyModeRules);
}

// Writes the letter last set by OnKillActive, and each flag as its letter when nonzero, else
// empty; Early Detection and the licence-limit flag both use "E".
void COptionsPage::SaveTo(CAppDef& record) const
{
    record.m_strMonitorMode = m_strModeLetter;
    record.m_strQueuing = m_nQueuing ? "Q" : "";
    record.m_strEarlyDetection = m_nEarlyDetection ? "E" : "";
    record.m_strMailUnavailable = m_nMailUnavailable ? "R" : "";
    record.m_strMailUnauthorized = m_nMailUnauthorized ? "U" : "";
    record.m_strMailLimit = m_nMailLimit ? "E" : "";
}

// Only the check boxes are exchanged; the mode travels through m_strModeLetter in OnInitDialog and
// OnKillActive.
void COptionsPage::DoDataExchange(DataExchange& exchange)
{
    exchange.Check(*m_chkEarlyDetection, m_nEarlyDetection);
    exchange.Check(*m_chkMailLimit, m_nMailLimit);
    exchange.Check(*m_chkMailUnauthorized, m_nMailUnauthorized);
    exchange.Check(*m_chkMailUnavailable, m_nMailUnavailable);
    exchange.Check(*m_chkQueuing, m_nQueuing);
}

void COptionsPage::OnInitDialog()
{
    PropertyPage::OnInitDialog();
    {
        // Blocked because filling an empty combo makes item 0 current and would run the Metered
        // rules, clearing the licence-limit flag before the stored mode is known; the rules run
        // once below instead.
        const QSignalBlocker quiet(m_cbMode);
        m_cbMode->clear();
        m_cbMode->addItems({tr("Metered"), tr("Passive"), tr("LSAPI-enabled")});
        m_cbMode->hidePopup();
        int index = -1;
        // "" or "A" gives index 0, "P" gives 1, "T" gives 2.
        if (m_strModeLetter.empty() || m_strModeLetter == "A")
            index = kMetered;
        else if (m_strModeLetter == "P")
            index = kPassive;
        else if (m_strModeLetter == "T")
            index = kLsapi;
        // Another letter (a stored "R") shows no mode and is kept.
        m_cbMode->setCurrentIndex(index);
    }
    ApplyModeRules(m_cbMode->currentIndex());

    // Disabled after the rules run, since ApplyModeRules re-enables the boxes the mode allows.
    if (m_app.m_nSourceMethod == kSourceExistingServer) {
        for (QWidget* control : std::initializer_list<QWidget*>{m_cbMode, m_chkQueuing, m_chkEarlyDetection,
                                                                m_chkMailUnavailable, m_chkMailUnauthorized,
                                                                m_chkMailLimit})
            control->setEnabled(false);
    }
}

// Metered allows queuing and the two mail flags but not the licence limit, Passive only the
// licence limit, LSAPI none of the four; Early Detection is left to OnSetActive.
void COptionsPage::ApplyModeRules(int index)
{
    switch (index) {
    case kMetered:
        Clear(*m_chkQueuing, true);
        Clear(*m_chkMailUnavailable, true);
        Clear(*m_chkMailUnauthorized, true);
        Clear(*m_chkMailLimit, false);
        break;
    case kPassive:
        Clear(*m_chkQueuing, false);
        Clear(*m_chkMailUnavailable, false);
        Clear(*m_chkMailUnauthorized, false);
        Clear(*m_chkMailLimit, true);
        break;
    case kLsapi:
        for (QCheckBox* box : {m_chkQueuing, m_chkMailUnavailable, m_chkMailUnauthorized, m_chkMailLimit})
            Clear(*box, false);
        break;
    default: break; // no mode chosen: the flags stay as they are
    }
}

bool COptionsPage::OnSetActive()
{
    // A chosen platform above 2 falls back to the record's platform, or to 2 without a record;
    // e.g. 5 with a record platform of 1 hides Early Detection.
    int platform = m_state.platformChosen;
    if (platform > 2)
        platform = m_pRecord ? m_pRecord->m_nPlatform : 2;
    // Once hidden, Early Detection stays hidden while the sheet is open; its state is kept.
    if (platform == kPlatformDos) {
        m_chkEarlyDetection->setEnabled(false);
        m_chkEarlyDetection->hide();
    }
    return PropertyPage::OnSetActive();
}

bool COptionsPage::OnKillActive()
{
    // Metered is stored as an empty letter, so a loaded "A" becomes ""; with no mode shown the
    // letter is kept and only uppercased, e.g. "r" becomes "R".
    switch (m_cbMode->currentIndex()) {
    case kMetered: m_strModeLetter.clear(); break;
    case kPassive: m_strModeLetter = "P"; break;
    case kLsapi: m_strModeLetter = "T"; break;
    default: break;
    }
    m_strModeLetter = ToUpperAscii(m_strModeLetter);
    return PropertyPage::OnKillActive();
}

} // namespace pld
