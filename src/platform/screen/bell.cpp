/*
 * Sends BEL through stderr and flushes, so it sounds at once.
 */
#include "platform/screen/bell.h"

#include <unistd.h>

#include <cstdio>

namespace kv {

void RingTerminalBell() {
  if (!::isatty(STDERR_FILENO)) return;
  std::fputc('\a', stderr);
  std::fflush(stderr);
}

}  // namespace kv
