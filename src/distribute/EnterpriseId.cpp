/*
 * Builds a new enterprise identifier from the source server's profile. It takes the location code
 * from the Location entry and the source directory from the profile's own path. The serial comes
 * from a counter under EnterpriseApps, which each call advances and writes back before returning
 * the identifier.
 */
#include "distribute/EnterpriseId.h"

#include "model/DefinitionsLayout.h"
#include "model/NextToken.h"
#include "platform/Profile.h"
#include "platform/Text.h"

namespace pld {

namespace {

constexpr std::string_view kLocationKey = "Location";
constexpr std::string_view kSerialKey = "EnterpriseApps";
// Stands in for the code when Location is empty or missing, so the identifier keeps its shape.
constexpr std::string_view kNoLocationCode = "<no location code>";
constexpr int kLastSerial = 99999;

// The second ";" field of Location; "" when the value has no ";".
std::string LocationCode(Profile& profile, std::string_view sourceIni)
{
    std::string location = profile.GetString(sourceIni, kServerSection, kLocationKey);
    if (location.empty())
        return std::string(kNoLocationCode);
    NextToken(location, ";");
    return NextToken(location, ";");
}

} // namespace

std::string_view SourceServerDirectory(std::string_view sourceIni)
{
    // Drops kServerIniName and the separator before it from the end; a path no longer than that
    // yields an empty directory.
    const size_t tail = kServerIniName.size() + 1;
    return sourceIni.substr(0, sourceIni.size() > tail ? sourceIni.size() - tail : 0);
}

std::string NewEnterpriseId(Profile& profile, std::string_view sourceIni)
{
    const std::string code = LocationCode(profile, sourceIni);
    const std::string stored = profile.GetString(sourceIni, kServerSection, kSerialKey);
    // Worked in long long so a stored value at the top of its range cannot overflow on the +1;
    // stored "41" gives serial 42 and "00042" in the identifier, and "99999" gives 100000, which
    // wraps to 1.
    const long long next = stored.empty() ? 1 : static_cast<long long>(LeadingInteger(stored)) + 1;
    // Serials run from 1 to 99999; a damaged value below that starts the count again too.
    const int serial = next < 1 || next > kLastSerial ? 1 : static_cast<int>(next);
    profile.WriteString(sourceIni, kServerSection, kSerialKey, std::to_string(serial));

    return Format("%s (%s) - %05d", code, std::string(SourceServerDirectory(sourceIni)), serial);
}

} // namespace pld
