#pragma once
// The free-memory figure of the screen services: the memory the process
// could still obtain (platform/dos/memory.h), or what a test pins.

#include <cstdint>
#include <functional>

namespace kv {

// Bytes the process could still allocate (0 when nothing can be learnt).
uint64_t FreeMemoryBytes();
// Bytes for "the largest free block"; the same figure on Linux.
uint64_t LargestFreeBlock();

// Tests pin the figure; an empty probe goes back to the system's.
void SetFreeMemoryProbe(std::function<uint64_t()> probe);

}  // namespace kv
