#pragma once

#include <string>
#include <string_view>

namespace pld {

class CDateFormat;

// The comparisons of the size and date criteria, in the order of their lists.
enum class CriteriaOperator { All, EqualTo, LessThan, GreaterThan, Between };

// The operator of a stored letter ("A", "E", "L", "G", "B"), or false for any other text.
bool OperatorFromLetter(std::string_view letter, CriteriaOperator& op);

enum class FileNameResult { Valid, FormatInvalid, ExtensionInvalid };

// A file name criterion: empty, or a name with one of the program extensions, in upper case.
FileNameResult CheckFileName(std::string_view name);

struct PathCheckResult {
    bool valid = false;
    // The path as the field should show it: a bare drive "C:" gains its backslash.
    std::string text;
};

// A directory path criterion in drive form (C:\APPS) or network form (\\SERVER\SHARE).
PathCheckResult CheckDirectoryPath(std::string_view path);

// The size values of an operator: only "Between" compares them (the first below the second).
bool CheckFileSize(CriteriaOperator op, std::string_view low, std::string_view high);

enum class DateField { None, Low, High };

struct DateCheckResult {
    // The field at fault, or None when the dates are fine.
    DateField failed = DateField::None;
    // What the two fields should show: the user's display form for a date that was read.
    std::string low;
    std::string high;
};

// The date values of an operator in the user's form: each date the operator uses must read
// as a date ("-" and "/" are taken for the user's separator); "Between" needs the first day
// before the second.
DateCheckResult CheckFileDate(const CDateFormat& format, CriteriaOperator op, std::string_view low,
                              std::string_view high);

// The seconds since 01/01/1980 of a stored date ("%.2d/%.2d/%d", month first), or "" when the
// text is empty or not a date: the seconds form that belongs with a stored date.
std::string StoredDateSeconds(const CDateFormat& format, std::string_view storedDate);

} // namespace pld
