#pragma once

#include <unistd.h>

#include <string>
#include <string_view>

#include "platform/LockFile.h"
#include "support/SiteBuilder.h"

namespace pld::test {

// The name of this machine, as a lock file records its holder's.
inline std::string ThisHost()
{
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

// Lays down the lock file of another distribution in the server's SYSTEM folder, held by the
// test's own process, so that it is live for as long as the test: a run waits for it until
// the test removes it.
inline void HoldServerLock(const SiteBuilder& site, std::string_view server)
{
    site.Write(std::string(server) + "/SYSTEM/PLDADD.LCK",
               LockFileText({ThisHost(), static_cast<long>(::getpid()), "1998/07/04 10:00:00"}, 0));
}

} // namespace pld::test
