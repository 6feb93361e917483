/*
 * Hands a collection's two kinds of load to the free functions of this folder, adding the
 * platform, date format and home configuration path given at construction. The auto-discovery load
 * also gets m_pCache, so one cache serves every such load while this object lives.
 */
#include "sources/ServerDefinitionSources.h"

#include "sources/AutoDiscovered.h"
#include "sources/CAutoDiscCache.h"
#include "sources/PredefinedList.h"

namespace pld {

ServerDefinitionSources::ServerDefinitionSources(Platform& platform, const CDateFormat& dateFormat,
                                                 std::string homeConfigPath)
    : m_platform(platform), m_dateFormat(dateFormat), m_strHomeConfigPath(std::move(homeConfigPath))
{
}

// Defined here, where CAutoDiscCache is a complete type, because the unique_ptr member destroys
// the cache, and with it the cache writes its file.
ServerDefinitionSources::~ServerDefinitionSources() = default;

void ServerDefinitionSources::LoadPredefined(CAppDefList& list, std::string_view serverDirectory)
{
    pld::LoadPredefined(list, m_platform, m_dateFormat, m_strHomeConfigPath, serverDirectory);
}

void ServerDefinitionSources::LoadAutoDiscovered(CAppDefList& list, std::string_view serverDirectory, bool refresh)
{
    pld::LoadAutoDiscovered(list, m_pCache, m_platform, m_dateFormat, serverDirectory, refresh);
}

} // namespace pld
