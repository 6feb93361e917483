// The version-resource reader over any bytes: first as a whole PE image, then as a version
// resource by itself, so that the walk of the nodes gets inputs that need no PE headers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "platform/VersionResource.h"

namespace {

void QueryAll(const pld::VersionResource& resource)
{
    resource.Value("\\");
    for (const pld::VersionTranslation& translation : resource.Translations()) {
        char block[16];
        std::snprintf(block, sizeof block, "%04x%04x", static_cast<unsigned>(translation.language),
                      static_cast<unsigned>(translation.codePage));
        for (const char* name : {"ProductVersion", "ProductName", "CompanyName"})
            resource.String(std::string("\\StringFileInfo\\") + block + "\\" + name);
    }
    resource.String("\\StringFileInfo\\040904E4\\productname");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    if (const auto resource = pld::VersionResource::FromImage(bytes))
        QueryAll(*resource);
    QueryAll(pld::VersionResource(std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
    return 0;
}
