#pragma once

#include <string>

#include "ui/PropertyPage.h"

class QCheckBox;
class QComboBox;
class QGroupBox;

namespace pld {

class CAppDef;
class CAssistantApp;
struct DetailsSheetState;

// The first page of the details sheet: how the agents monitor the program (mode, queuing,
// early detection) and which mail notifications they send.
class COptionsPage : public PropertyPage {
    Q_OBJECT
public:
    enum ModeIndex { kMetered = 0, kPassive = 1, kLsapi = 2 };

    // Copies the record's values; the record is written only by SaveTo.
    COptionsPage(CAssistantApp& app, DetailsSheetState& state, CAppDef* record, QWidget* parent = nullptr);

    // Writes the mode letter and the five flags into the record.
    void SaveTo(CAppDef& record) const;

    QComboBox& ModeCombo() const { return *m_cbMode; }
    QCheckBox& QueuingBox() const { return *m_chkQueuing; }
    QCheckBox& EarlyDetectionBox() const { return *m_chkEarlyDetection; }
    QCheckBox& MailUnavailableBox() const { return *m_chkMailUnavailable; }
    QCheckBox& MailUnauthorizedBox() const { return *m_chkMailUnauthorized; }
    QCheckBox& MailLimitBox() const { return *m_chkMailLimit; }

protected:
    void DoDataExchange(DataExchange& exchange) override;
    void OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;

private:
    // Enables and clears the flags that the chosen mode allows and forbids.
    void ApplyModeRules(int index);

    CAssistantApp& m_app;
    DetailsSheetState& m_state;

    QComboBox* m_cbMode;
    QGroupBox* m_grpMonitoring;
    QGroupBox* m_grpMail;
    QCheckBox* m_chkQueuing;
    QCheckBox* m_chkEarlyDetection;
    QCheckBox* m_chkMailUnavailable;
    QCheckBox* m_chkMailUnauthorized;
    QCheckBox* m_chkMailLimit;

    int m_nEarlyDetection = 0;
    int m_nMailLimit = 0;
    int m_nMailUnauthorized = 0;
    int m_nMailUnavailable = 0;
    int m_nQueuing = 0;
    CAppDef* m_pRecord;
    std::string m_strModeLetter;
};

} // namespace pld
