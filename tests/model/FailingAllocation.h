#pragma once

#include <cstddef>

namespace pld::test {

// Makes the count-th allocation of exactly size bytes from now throw std::bad_alloc, once.
// Allocations of other sizes go on as usual, so the failure lands where the test wants it
// (sizeof a record, say) however much else is allocated on the way.
void FailAllocationOfSize(std::size_t size, int count = 1);
// Forgets an armed failure that never came.
void DisarmAllocationFailure();

} // namespace pld::test
