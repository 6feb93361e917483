/*
 * Runs the list command: it reads the arguments into a source choice, loads that source into a
 * definition list the way the assistant does, then writes each definition either as one
 * tab-separated line of terminal text or as one JSON object in an array. DefinitionJson builds
 * each object with JsonObject, and its member names are the definition's field names in the order
 * written there. The list is walked by slot numbers from 1 to GetCount. A usage problem returns 2
 * before anything is loaded; a source that cannot be loaded returns 1.
 */
#include "ListCommand.h"

#include <ostream>

#include "Json.h"
#include "SourceOptions.h"
#include "TerminalText.h"
#include "app/CAssistantApp.h"
#include "model/CAppDefList.h"
#include "model/DefinitionsLayout.h"

namespace pld {

// Printed with kSourceOptionsUsage after it, both for help and after each usage error, so the
// source options are described in one place.
const char* const kListUsage =
    "usage: pldadd-cli list SOURCE [--json]\n"
    "\n"
    "Lists the definitions of a source as the assistant reads them, one line per definition:\n"
    "number, type, name and code separated by tabs, control characters shown as \\x1B. With\n"
    "--json, an array of objects holding every field of each definition. Text is in UTF-8.\n"
    "Exit status: 0 listed, 1 the source cannot be read, 2 wrong arguments.\n"
    "\n";

namespace {

// Each field becomes one member, and the JsonObject overload chosen by the field's type writes it
// as a JSON string, number, boolean or array.
std::string DefinitionJson(const CAppDef& d)
{
    std::string json;
    {
        // The braces around this object matter: JsonObject appends the closing "}" in its
        // destructor, so it must go out of scope before json is returned.
        JsonObject o(json);
        o.Member("m_bGenericCriteria", d.m_bGenericCriteria);
        o.Member("m_bUseVersionBlock", d.m_bUseVersionBlock);
        o.Member("m_strType", d.m_strType);
        o.Member("m_nPlatform", d.m_nPlatform);
        o.Member("m_strName", d.m_strName);
        o.Member("m_strCode", d.m_strCode);
        o.Member("m_nReminderInitial", d.m_nReminderInitial);
        o.Member("m_nReminderSubsequent", d.m_nReminderSubsequent);
        o.Member("m_nReminderReset", d.m_nReminderReset);
        o.Member("m_strEarlyDetection", d.m_strEarlyDetection);
        o.Member("m_strMonitorMode", d.m_strMonitorMode);
        o.Member("m_strQueuing", d.m_strQueuing);
        o.Member("m_strMailUnavailable", d.m_strMailUnavailable);
        o.Member("m_strMailUnauthorized", d.m_strMailUnauthorized);
        o.Member("m_strMailLimit", d.m_strMailLimit);
        o.Member("m_strTimesAllowed", d.m_strTimesAllowed);
        o.Array("m_astrComponents", d.m_astrComponents);
        o.Member("m_strDrives", d.m_strDrives);
        o.Member("m_strPath", d.m_strPath);
        o.Member("m_strFileName", d.m_strFileName);
        o.Member("m_strSizeOp", d.m_strSizeOp);
        o.Member("m_strSizeLow", d.m_strSizeLow);
        o.Member("m_strSizeHigh", d.m_strSizeHigh);
        o.Member("m_strDateOp", d.m_strDateOp);
        o.Member("m_strDateLow", d.m_strDateLow);
        o.Member("m_strDateLowSecs", d.m_strDateLowSecs);
        o.Member("m_strDateHigh", d.m_strDateHigh);
        o.Member("m_strDateHighSecs", d.m_strDateHighSecs);
        o.Member("m_strWindowTitle", d.m_strWindowTitle);
        o.Member("m_nTitlePosition", d.m_nTitlePosition);
        o.Member("m_strWindowClass", d.m_strWindowClass);
        o.Member("m_strVerProduct", d.m_strVerProduct);
        o.Member("m_strVerCompany", d.m_strVerCompany);
        o.Member("m_strVerVersion", d.m_strVerVersion);
        o.Member("m_strVerLanguage", d.m_strVerLanguage);
        o.Member("m_strVerLangCode", d.m_strVerLangCode);
        o.Member("m_strCostPerTime", d.m_strCostPerTime);
        o.Member("m_strCostPerAccess", d.m_strCostPerAccess);
        o.Member("m_strCostUnit", d.m_strCostUnit);
        o.Member("m_bSelected", d.m_bSelected);
        o.Member("m_bVisible", d.m_bVisible);
        o.Member("m_nCacheIndex", d.m_nCacheIndex);
        o.Array("m_astrLicenseServers", d.m_astrLicenseServers);
        o.Array("m_anLicenseCounts", d.m_anLicenseCounts);
        o.Member("m_strEnterpriseId", d.m_strEnterpriseId);
    }
    return json;
}

} // namespace

int RunListCommand(CAssistantApp& app, ConsolePrompts& prompts, const std::vector<std::string>& args,
                   std::ostream& out, std::ostream& err)
{
    DefinitionSourceChoice source;
    bool json = false;
    // Arguments are read left to right. TakeSourceOption moves i onto an option's value, so the
    // loop's ++i lands on the next option. Help is honoured only when no earlier argument was a
    // problem.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            out << kListUsage << kSourceOptionsUsage;
            return 0;
        }
        // Set either by TakeSourceOption, for a known option used badly such as one without a
        // value, or just below, for an argument that no option takes.
        std::string problem;
        if (args[i] == "--json") {
            json = true;
        } else if (!TakeSourceOption(args, i, source, problem)) {
            problem = "unexpected argument '" + args[i] + "'";
        }
        if (!problem.empty()) {
            err << "pldadd-cli list: " << problem << "\n" << kListUsage << kSourceOptionsUsage;
            return 2;
        }
    }
    // The options are checked together only after all are read, since they may come in any order;
    // for example --refresh given before --autodisc is still accepted.
    if (const std::string problem = CheckSourceChoice(source); !problem.empty()) {
        err << "pldadd-cli list: " << problem << "\n" << kListUsage << kSourceOptionsUsage;
        return 2;
    }

    CAppDefList definitions(app.GetPlatform(), app.m_DateFormat);
    if (!LoadDefinitionSource(app, prompts, definitions, source, err))
        return 1;

    // With two definitions this writes "[\n  {…},\n  {…}\n]\n"; with none it writes "[]\n".
    if (json) {
        out << "[";
        for (int i = 1; i <= definitions.GetCount(); ++i)
            out << (i > 1 ? ",\n  " : "\n  ") << DefinitionJson(*definitions.GetAt(i));
        out << (definitions.GetCount() > 0 ? "\n]\n" : "]\n");
    } else {
        // For example "1\tTYPE\tName\tCODE\n". TerminalText shows a tab or line break inside a
        // field as \x09 or \x0A, so each definition keeps one line of four columns.
        for (int i = 1; i <= definitions.GetCount(); ++i) {
            const CAppDef& d = *definitions.GetAt(i);
            out << i << '\t' << TerminalText(d.m_strType) << '\t' << TerminalText(d.m_strName) << '\t'
                << TerminalText(d.m_strCode) << '\n';
        }
    }
    // A failed write leaves out in a failed state, and that is reported as 1.
    return out ? 0 : 1;
}

} // namespace pld
