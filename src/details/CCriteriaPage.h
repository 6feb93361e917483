#pragma once

#include <string>

#include "ui/PropertyPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pld {

class CAppDef;
class CAssistantApp;
class CDateFormat;
struct DetailsSheetState;

// The criteria page of the details sheet: how the agents recognise the program (platform,
// drives, path, file name, size and date, window title and class, version block, generic
// criteria). Every entry is checked when the page is left; the record changes only in SaveTo,
// after the sheet ended with OK.
class CCriteriaPage : public PropertyPage {
    Q_OBJECT
public:
    CCriteriaPage(CAssistantApp& app, DetailsSheetState& state, CAppDef* record);

    // Writes the page's values into the record; only for a page that was initialised.
    void SaveTo(CAppDef& record) const;

    bool OnSetActive() override;
    bool OnKillActive() override;

protected:
    void OnInitDialog() override;
    void DoDataExchange(DataExchange& exchange) override;

private:
    void BuildControls();
    void ApplyPlatformRule();
    void ApplySizeRule();
    void ApplyDateRule();
    void ApplyGenericOn();
    // `restore` brings back what the "on" rule cleared; false at initialisation, where the
    // fields still show the record.
    void ApplyGenericOff(bool restore);
    void EnableEditableFields(bool enable);
    void OnGenericClicked(bool checked);
    void OnBrowse();
    void OnViewVersionBlock();

    bool CheckFileDate();
    bool CheckFileSize();
    bool CheckFileName();
    bool CheckDirectoryPath();
    void RefuseField(QLineEdit& field, const std::string& message, int captionId);

    CAssistantApp& m_app;
    DetailsSheetState& m_state;
    const CDateFormat* m_pDateFormat;
    CAppDef* m_pRecord;

    // Controls, in the tab order of the page.
    QComboBox* m_comboPlatform = nullptr;
    QComboBox* m_comboDrives = nullptr;
    QLineEdit* m_editPath = nullptr;
    QPushButton* m_btnBrowse = nullptr;
    QLineEdit* m_editFileName = nullptr;
    QComboBox* m_comboSize = nullptr;
    QLineEdit* m_editSizeLow = nullptr;
    QLabel* m_labelSizeAnd = nullptr;
    QLineEdit* m_editSizeHigh = nullptr;
    QComboBox* m_comboDate = nullptr;
    QLineEdit* m_editDateLow = nullptr;
    QLabel* m_labelDateAnd = nullptr;
    QLineEdit* m_editDateHigh = nullptr;
    QLabel* m_labelTitle = nullptr;
    QLineEdit* m_editTitle = nullptr;
    QLabel* m_labelPosition = nullptr;
    QLineEdit* m_editPosition = nullptr;
    QLabel* m_labelClass = nullptr;
    QLineEdit* m_editClass = nullptr;
    QCheckBox* m_btnVersion = nullptr;
    QPushButton* m_btnViewVersion = nullptr;
    QCheckBox* m_btnGeneric = nullptr;

    std::string m_strPath;
    std::string m_strFileName;
    int m_nTitlePosition = 1;
    std::string m_strWindowClass;
    std::string m_strWindowTitle;
    std::string m_strSizeLow;
    std::string m_strSizeHigh;
    // The two dates in the user's display form.
    std::string m_strDateLow;
    std::string m_strDateHigh;
    std::string m_strDateOp;
    std::string m_strSizeOp;
    std::string m_strDrives;
    int m_bUseVersionBlock = 0;
    int m_bGenericCriteria = 0;
    int m_nPlatform = 2;
    int m_bVersionData = 0;
    bool m_bDisplayOnly = false;

    // What the generic box cleared when it was last turned on.
    int m_nRememberedDrives = 0;
    int m_nRememberedSize = 0;
    int m_nRememberedDate = 0;
    QString m_strRememberedPath;
    QString m_strRememberedClass;
};

} // namespace pld
