/*
 * Reports free memory from a replaceable probe, or from the system when none is set; both figures
 * share that source.
 */
#include "shared/ui/freemem.h"

#include "platform/dos/memory.h"

namespace kv {

namespace {

std::function<uint64_t()> g_probe;

}  // namespace

uint64_t FreeMemoryBytes() { return g_probe ? g_probe() : SystemFreeMemory(); }
uint64_t LargestFreeBlock() { return FreeMemoryBytes(); }
void SetFreeMemoryProbe(std::function<uint64_t()> probe) { g_probe = std::move(probe); }

}  // namespace kv
