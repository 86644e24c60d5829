#include "bplus/transfer_part.h"

#include "bplus/transfer.h"
#include "datafiles/host_database.h"
#include "datafiles/host_record.h"
#include "bplus/status_window.h"
#include "session/session_window.h"

namespace kv::bplus {

namespace {

// An empty download directory means the host's directory, never the root.
std::string DownloadDirectory() {
  const HostRecord* host = CurrentHost();
  if (!host) return {};
  std::string dir = host->DownloadDir();
  return dir.empty() ? host->HostDir() : dir;
}

}  // namespace

std::unique_ptr<HostTransfer> MakeSessionTransfer(SessionWindow& w) {
  auto t = std::make_unique<BPlusProtocol>(w.Port(), LinkHooks::Program(), FileExistsAnswer::Resume,
                                           DownloadDirectory);
  InstallStatusWindow(*t);
  return t;
}

}  // namespace kv::bplus
