#pragma once

class QWidget;

namespace pld {

class CAssistantApp;
class CWizSheet;

// Adds the wizard's seven pages, in order, to a sheet made for this run.
void AddWizardPages(CWizSheet& sheet, CAssistantApp& app);

// Creates the wizard sheet and its seven pages afresh (welcome, source, server group, choose,
// configure, duplicate, distribute), runs it modally over the parent from its first page and
// tells whether it ended with Finish.
bool RunWizard(CAssistantApp& app, QWidget* parent);

} // namespace pld
