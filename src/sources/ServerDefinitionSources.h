#pragma once

#include <memory>
#include <string>

#include "model/DefinitionSources.h"

namespace pld {

class CAutoDiscCache;
class CDateFormat;
struct Platform;

// The predefined table and the auto-discovery logs of metering servers, as a collection
// loads them. Keeps the auto-discovery cache, which writes its file when this goes.
class ServerDefinitionSources : public DefinitionSources {
public:
    // The home installation's SYSTEM\PLD.INI gives the language of the predefined names.
    ServerDefinitionSources(Platform& platform, const CDateFormat& dateFormat, std::string homeConfigPath);
    ~ServerDefinitionSources() override;

    void LoadPredefined(CAppDefList& list, std::string_view serverDirectory) override;
    void LoadAutoDiscovered(CAppDefList& list, std::string_view serverDirectory, bool refresh) override;

    CAutoDiscCache* Cache() const { return m_pCache.get(); }

private:
    Platform& m_platform;
    const CDateFormat& m_dateFormat;
    std::string m_strHomeConfigPath;
    std::unique_ptr<CAutoDiscCache> m_pCache;
};

} // namespace pld
