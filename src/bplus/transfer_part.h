#pragma once
// The session's file-transfer part: the B+ object that the session window
// hands the host's ENQ, DLE and ESC I to.

#include <memory>

#include "session/host_transfer.h"

namespace kv {
class SessionWindow;
}

namespace kv::bplus {

// One per session window: resume as the default answer, downloads into the
// current host's download directory (its host directory when that is empty).
std::unique_ptr<HostTransfer> MakeSessionTransfer(SessionWindow& w);

}  // namespace kv::bplus
