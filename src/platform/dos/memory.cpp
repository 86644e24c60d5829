/*
 * Takes the kernel's estimate of available memory, or the free physical pages when that yields 0,
 * and lowers it to what the address-space limit leaves.
 */
#include "platform/dos/memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace kv {

namespace {

// A "Key:   1234 kB" line of a /proc file, in bytes; 0 when absent.
uint64_t ProcKilobytes(const char* path, const char* key) {
  std::FILE* f = std::fopen(path, "r");
  if (!f) return 0;
  char line[256];
  uint64_t bytes = 0;
  size_t keyLen = std::strlen(key);
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, key, keyLen) == 0) {
      unsigned long long kb = 0;
      // "VmSize:   2048 kB" gives 2048 * 1024 = 2097152 bytes.
      if (std::sscanf(line + keyLen, " %llu", &kb) == 1) bytes = static_cast<uint64_t>(kb) * 1024;
      break;
    }
  }
  std::fclose(f);
  return bytes;
}

}  // namespace

uint64_t SystemFreeMemory() {
  uint64_t avail = ProcKilobytes("/proc/meminfo", "MemAvailable:");
  if (avail == 0) {
    long pages = sysconf(_SC_AVPHYS_PAGES);
    long size = sysconf(_SC_PAGESIZE);
    if (pages > 0 && size > 0) avail = static_cast<uint64_t>(pages) * static_cast<uint64_t>(size);
  }
  rlimit lim{};
  if (getrlimit(RLIMIT_AS, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY) {
    uint64_t used = ProcKilobytes("/proc/self/status", "VmSize:");
    // Compared before subtracting because both are unsigned: a 100 MB limit with 120 MB in use
    // gives 0 instead of wrapping to a huge number.
    uint64_t room = lim.rlim_cur > used ? lim.rlim_cur - used : 0;
    if (room < avail) avail = room;
  }
  return avail;
}

}  // namespace kv
