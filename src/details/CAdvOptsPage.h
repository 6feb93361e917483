#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "details/CostAndReminderFields.h"
#include "ui/PropertyPage.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace pld {

class CAppDef;
class CAssistantApp;
class CNumericEdit;

// The third page of the details sheet: when the program may be used (up to three time
// ranges), what an access and an hour or minute of use cost, and the inactive reminders.
class CAdvOptsPage : public PropertyPage {
    Q_OBJECT
public:
    // `timeSeparator` is the user's, used to read and write the time ranges.
    CAdvOptsPage(CAssistantApp& app, CAppDef* record, std::string timeSeparator, QWidget* parent = nullptr);

    // Writes times allowed, costs, unit and reminders into the record; the sheet calls it
    // only when the page was shown.
    void SaveTo(CAppDef& record) const;

    QLineEdit& RangeField(int index) const { return *m_aRangeFields.at(static_cast<std::size_t>(index)); }
    CNumericEdit& AccessCostField() const { return *m_costs.accessCost; }
    CNumericEdit& TimeCostField() const { return *m_costs.timeCost; }
    QComboBox& UnitCombo() const { return *m_costs.unit; }
    CReminderSpin& InitialSpin() const { return *m_reminders.initial; }
    CReminderSpin& SubsequentSpin() const { return *m_reminders.subsequent; }
    CReminderSpin& ResetSpin() const { return *m_reminders.reset; }
    QLabel& CurrencyLabel(int index) const { return index == 0 ? *m_costs.currency1 : *m_costs.currency2; }
    // The amounts as last read from the cost fields, in cents.
    std::uint32_t AccessCost() const { return m_nAccessCost; }
    std::uint32_t TimeCost() const { return m_nTimeCost; }

protected:
    void DoDataExchange(DataExchange& exchange) override;
    void OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;
    char DecimalSeparator() const override { return m_chSeparator; }

private:
    CAssistantApp& m_app;
    char m_chSeparator;

    CostFields m_costs;
    ReminderFields m_reminders;
    int m_nInitial = 0;
    int m_nReset = 0;
    int m_nSubsequent = 0;
    CAppDef* m_pRecord;
    std::string m_strUnit;
    std::array<QLineEdit*, 3> m_aRangeFields{};
    std::array<std::string, 3> m_astrRanges;
    std::string m_strCurrency1;
    std::string m_strCurrency2;
    std::uint32_t m_nTimeCost = 0;
    std::uint32_t m_nAccessCost = 0;
    std::string m_strTimeSeparator;
    std::string m_strTimesAllowed;
};

} // namespace pld
