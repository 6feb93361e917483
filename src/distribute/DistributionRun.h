#pragma once

namespace pld {

class CAppDefList;
class CServerGroup;
struct DistributionContext;

// Writes the selected definitions of the collection to every server of the group, in the
// group's order. m_nDuplicateMode starts as the group's own preference, or the program-wide
// one when the group has none. Each server gets a "V" result line; a server whose version is
// below 2.7 (compared as text; a server out of reach has none) gets an "E" line instead of
// the definitions, and the source server of an existing-server source, named exactly as
// m_strSourcePath, gets nothing more. Progress goes to the sink server by server.
void Distribute(CAppDefList& list, const DistributionContext& context, const CServerGroup& group);

} // namespace pld
