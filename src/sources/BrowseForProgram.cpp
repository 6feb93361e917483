/*
 * Turns a program file the user picked into a definition. The path is resolved to a host path, and
 * the record that the collection creates is filled from the file's status, version resource and
 * date. ReadVersionInfo supplies the version strings, and BuildProgramRecord fills the record.
 * AddBrowsedProgram names, selects and adds it, and BrowseForProgram runs those two in order. The
 * record is built before the name is checked, so an empty name still costs the file reads.
 */
#include "sources/BrowseForProgram.h"

#include <cstdio>

#include "model/CAppDefList.h"
#include "model/CDateFormat.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"
#include "platform/LanguageNames.h"
#include "platform/PathResolver.h"
#include "platform/Platform.h"
#include "platform/VersionResource.h"

namespace pld {

namespace {

std::string Cut(std::string text, std::size_t length)
{
    // Text of at most length bytes is returned unchanged.
    if (text.size() > length)
        text.resize(length);
    return text;
}

std::string HexWord(std::uint16_t value)
{
    char text[8];
    // Four lower-case hex digits plus the terminator fit in eight bytes: 0x04B0 gives "04b0".
    std::snprintf(text, sizeof text, "%04x", static_cast<unsigned>(value));
    return text;
}

// The name up to its first ".", or "" when it has none or starts with one.
std::string CodeOfFileName(std::string_view fileName)
{
    const std::size_t dot = fileName.find('.');
    // "EDIT.EXE" gives "EDIT"; "EDIT" and ".profile" both give an empty code.
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return std::string(fileName.substr(0, dot));
}

} // namespace

std::optional<VersionInfo> ReadVersionInfo(const std::filesystem::path& file)
{
    const auto resource = VersionResource::FromFile(file);
    if (!resource)
        return std::nullopt;
    const auto translations = resource->Translations();
    if (translations.empty())
        return std::nullopt;

    const VersionTranslation first = translations.front();
    // The key is the language followed by the code page: language 0x0409 with code page 0x04b0
    // gives \StringFileInfo\040904b0\.
    const std::string table = "\\StringFileInfo\\" + HexWord(first.language) + HexWord(first.codePage) + "\\";
    const auto value = [&](std::string_view name, std::size_t length) {
        // A string the table lacks becomes "" before it is cut.
        return Cut(resource->String(table + std::string(name)).value_or(""), length);
    };
    VersionInfo info;
    info.language = first.language;
    info.productVersion = value("ProductVersion", VersionInfo::kVersionLength);
    info.productName = value("ProductName", VersionInfo::kProductLength);
    info.companyName = value("CompanyName", VersionInfo::kCompanyLength);
    info.languageName = Cut(LanguageName(first.language), VersionInfo::kLanguageNameLength);
    return info;
}

std::unique_ptr<CAppDef> BuildProgramRecord(Platform& platform, const CAppDefList& list, std::string_view path)
{
    const std::filesystem::path hostPath = platform.paths.Resolve(path);
    // An empty path reads no version resource.
    const auto version = path.empty() ? std::nullopt : ReadVersionInfo(hostPath);

    auto record = list.NewRecord();
    const auto status = platform.files.Status(hostPath);
    // A directory counts as not found, so the file name, path, code and size stay empty.
    const bool found = status && !status->isDirectory;
    if (found) {
        // The name as the file system has it, which may differ in letter case from the path;
        // the directory as the user gave it, up to its last separator ("/" in a host path).
        record->m_strFileName = HostPathText(hostPath.filename());
        const std::size_t separator = path.find_last_of("\\/");
        // "C:\APPS\EDIT.EXE" gives "C:\APPS"; a bare "EDIT.EXE" gives an empty directory.
        record->m_strPath = separator == std::string_view::npos ? std::string() : std::string(path.substr(0, separator));
        record->m_strCode = CodeOfFileName(record->m_strFileName);
        // The whole size, also where it needs more than 31 bits.
        record->m_strSizeLow = std::to_string(status->size);
        record->m_strSizeOp = "E";
    }

    if (version) {
        record->m_strVerProduct = version->productName;
        record->m_strVerCompany = version->companyName;
        record->m_strVerVersion = version->productVersion;
        record->m_strVerLanguage = version->languageName;
        // The same four-digit hex form as the string table key.
        record->m_strVerLangCode = HexWord(version->language);
        if (!record->m_strVerProduct.empty() || !record->m_strVerCompany.empty() ||
            !record->m_strVerVersion.empty() || !record->m_strVerLanguage.empty())
            record->m_bUseVersionBlock = 1;
    }

    record->m_strDateLow = FileDateText(platform.files, hostPath);
    // The date criterion is set only when a date text was obtained for the file.
    if (!record->m_strDateLow.empty()) {
        record->m_strDateOp = "E";
        // The seconds stand for the same date as the text, so that the two never disagree.
        const ParsedDate date = CDateFormat().ParseDate(record->m_strDateLow, "/", 0);
        record->m_strDateLowSecs = std::to_string(SecondsSince1980(date.month, date.day, date.year));
    }
    return record;
}

bool AddBrowsedProgram(CAppDefList& list, std::unique_ptr<CAppDef> record, std::string_view name)
{
    // The already built record is destroyed here when the name is empty.
    if (name.empty())
        return false;
    record->m_strName = std::string(name);
    record->m_bSelected = 1;
    // Add's nonzero result means the collection took the record.
    return list.Add(std::move(record)) != 0;
}

bool BrowseForProgram(Platform& platform, CAppDefList& list, std::string_view path, std::string_view name)
{
    return AddBrowsedProgram(list, BuildProgramRecord(platform, list, path), name);
}

} // namespace pld
