#pragma once

#include <string>
#include <vector>

class QTreeWidget;

namespace pld {

// The caption of the session tree's root item.
inline constexpr const char* kSessionTreeRoot = "Servers included in this session";

// Rebuilds the tree from the result lines of a distribution, up to the first empty one: a
// "V" line becomes a server heading under the root, the "P", "S" and "E" lines that follow
// become its children (an "E" opens its heading); lines before the first heading go under the
// root; other kinds are left out. The headings are sorted, and so are the children of the
// last one, ignoring case as the platform's tree does; earlier servers keep the run's order.
void FillSessionTree(QTreeWidget& tree, const std::vector<std::string>& resultLines);

} // namespace pld
