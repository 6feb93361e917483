/*
 * Tells the console of each stop request: the first request gets one message, and every later
 * request gets the "still stopping" message.
 */
#include "StopSignals.h"

#include "ProgressLine.h"

namespace pld {

void StopSignals::Tell()
{
    m_console.Say(++m_requests == 1
                      ? "pldadd-cli: stopping after the servers under way; no other server is started"
                      : "pldadd-cli: still stopping: the servers under way finish their writes first");
}

} // namespace pld
