/*
 * Builds a B+ transfer object on the session window's port, attaches the status window to it and
 * passes ownership to the caller.
 */
#include "bplus/transfer_part.h"

#include "bplus/transfer.h"
#include "datafiles/host_database.h"
#include "bplus/status_window.h"
#include "session/session_window.h"

namespace kv::bplus {

std::unique_ptr<HostTransfer> MakeSessionTransfer(SessionWindow& w) {
  auto t = std::make_unique<BPlusProtocol>(w.Port(), LinkHooks::Program(), FileExistsAnswer::Resume,
                                           CurrentDownloadDir);
  InstallStatusWindow(*t);
  return t;
}

}  // namespace kv::bplus
