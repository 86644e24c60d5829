#pragma once
// The memory the process could still obtain. DOS programs showed their free
// heap; here it is what the system reports as available, lowered to the
// room left under the address-space limit.

#include <cstdint>

namespace kv {

// Bytes the process could still allocate (0 when nothing can be learnt).
uint64_t SystemFreeMemory();

}  // namespace kv
