// The chain of exit procedures.

#include <functional>
#include <utility>
#include <vector>

#include "platform/dos/files.h"

namespace kv {

namespace {
std::vector<std::function<void()>>& Chain() {
  static std::vector<std::function<void()>> chain;
  return chain;
}
}  // namespace

void AddExitProc(std::function<void()> proc) {
  if (proc) Chain().push_back(std::move(proc));
}

void RunExitProcs() {
  // Each procedure leaves the chain before it runs, so none runs twice even
  // when one of them ends the program or calls back in here.
  auto& chain = Chain();
  while (!chain.empty()) {
    std::function<void()> proc = std::move(chain.back());
    chain.pop_back();
    proc();
  }
}

}  // namespace kv
