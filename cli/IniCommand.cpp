/*
 * Runs the ini subcommand. The verb together with its exact operand count chooses one Profile
 * call, and any other combination prints the usage and returns 2. Reads print one line per value.
 * Writes go through Written, which turns a false result into a message and exit 1.
 */
#include "IniCommand.h"

#include <ostream>

#include "platform/PathResolver.h"
#include "platform/Platform.h"
#include "platform/Profile.h"
#include "platform/ProfileFiles.h"

namespace pld {

const char* const kIniUsage =
    "usage: pldadd-cli ini get FILE SECTION KEY\n"
    "       pldadd-cli ini section FILE SECTION\n"
    "       pldadd-cli ini sections FILE\n"
    "       pldadd-cli ini set FILE SECTION KEY VALUE\n"
    "       pldadd-cli ini delete FILE SECTION [KEY]\n"
    "FILE is a drive path (F:\\PLD\\SYSTEM\\PLD.INI, see PLDDRIVES), a network path or a host path.\n"
    "Exit status: 0 done, 1 a missing key or a file that could not be written, 2 wrong arguments.\n";

namespace {

// No value read from a file can hold a line break, so this default marks a missing key.
constexpr std::string_view kMissing = "\n";

int PrintLines(const std::vector<std::string>& lines, std::ostream& out)
{
    for (const std::string& line : lines)
        out << line << '\n';
    return 0;
}

int Written(bool ok, const std::string& file, std::ostream& err)
{
    if (ok)
        return 0;
    err << "pldadd-cli: could not write " << file
        << " (the folder may be missing or read-only, or the text holds a line break); the file is unchanged\n";
    return 1;
}

} // namespace

int RunIniCommand(Platform& platform, const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    const std::string verb = args.empty() ? std::string() : args[0];
    // The operand count after the verb; 0 when args is empty, so the subtraction cannot wrap.
    const size_t operands = args.size() - (args.empty() ? 0 : 1);
    // arg(i) is the i-th operand. It is called only after the count has been checked.
    auto arg = [&](size_t i) -> const std::string& { return args[i + 1]; };
    Profile& profile = platform.profile;

    if (verb == "get" && operands == 3) {
        // Only get resolves FILE itself through platform.paths and reads through Files(). The
        // other verbs pass FILE to Profile as typed.
        const std::string value = profile.Files().GetString(platform.paths.Resolve(arg(0)), arg(1), arg(2), kMissing);
        // A key whose value is empty prints an empty line and returns 0; only kMissing counts as
        // missing.
        if (value == kMissing) {
            err << "pldadd-cli: no key " << arg(2) << " in section [" << arg(1) << "] of " << arg(0) << '\n';
            return 1;
        }
        out << value << '\n';
        return 0;
    }
    if (verb == "section" && operands == 2)
        return PrintLines(profile.GetSection(arg(0), arg(1)), out);
    if (verb == "sections" && operands == 1)
        return PrintLines(profile.GetSectionNames(arg(0)), out);
    if (verb == "set" && operands == 4)
        return Written(profile.WriteString(arg(0), arg(1), arg(2), arg(3)), arg(0), err);
    // Two operands remove the whole section; three remove just one key.
    if (verb == "delete" && operands == 2)
        return Written(profile.DeleteSection(arg(0), arg(1)), arg(0), err);
    if (verb == "delete" && operands == 3)
        return Written(profile.DeleteKey(arg(0), arg(1), arg(2)), arg(0), err);

    // Reached for an unknown verb or a wrong count, such as "get FILE SECTION" with only two
    // operands.
    err << kIniUsage;
    return 2;
}

} // namespace pld
