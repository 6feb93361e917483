/*
 * Builds regional settings for tests and sets up the application object: date formats, time,
 * currency and decimal items copied from those settings, with source method 1.
 */
#include "TestApp.h"

#include "support/DateFormats.h"

namespace pld::test {

RegionalSettings TestApp::UsWindowsSettings()
{
    RegionalSettings settings = UsSettings();
    settings.timeSeparator = ":";
    settings.currencySymbol = "$";
    settings.decimalSeparator = ".";
    return settings;
}

RegionalSettings GermanSettings()
{
    // The German settings start from the US Windows ones, so the months and time separator come
    // from the US set.
    RegionalSettings settings = TestApp::UsWindowsSettings();
    settings.shortDatePattern = "dd.MM.yyyy";
    settings.dateSeparator = ".";
    settings.dateOrder = "1";
    settings.currencySymbol = "\x80"; // the euro sign in Windows-1252
    settings.decimalSeparator = ",";
    return settings;
}

TestApp::TestApp(const RegionalSettings& settings) : TestApp(DriveTable{}, settings) {}

// m_platform is declared before m_app, so it is built first and m_app receives a finished
// platform.
TestApp::TestApp(DriveTable drives, const RegionalSettings& settings)
    : m_platform(std::move(drives)), m_app(m_platform.Get())
{
    m_app.m_DateFormat.Init(settings);
    m_app.m_strTimeSeparator = settings.timeSeparator;
    m_app.m_strCurrencySymbol = settings.currencySymbol;
    m_app.m_strDecimalSeparator = settings.decimalSeparator;
    // Tests that need another source method set it after construction.
    m_app.m_nSourceMethod = 1;
}

} // namespace pld::test
