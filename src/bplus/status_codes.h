#pragma once
// The status codes the B+ layer records through the port (base code +
// 10000) and their texts: the layer's own, and the comms layer's for the
// rest.

#include <string>

#include "platform/comms/status.h"

namespace kv::bplus {

inline constexpr int kStResyncing = 19980;
inline constexpr int kStWaitAck = 19981;
inline constexpr int kStHostCancel = 19983;
inline constexpr int kStDiskIo = 19984;
inline constexpr int kStResumeCrc = 19985;
inline constexpr int kStHostCrc = 19986;
inline constexpr int kStRewinding = 19988;
inline constexpr int kStOverwriting = 19989;
inline constexpr int kStUnknownPacket = 19990;

inline constexpr int kStCancel = kStatusBias + ecCancelRequested;
inline constexpr int kStDuplicate = kStatusBias + ecDuplicateBlock;
inline constexpr int kStWrongBlock = kStatusBias + ecWrongBlock;
inline constexpr int kStBadCheck = kStatusBias + ecBadCheck;
inline constexpr int kStTimeout = kStatusBias + ecTimeout;

// The text shown for a status code (by its value modulo 10000).
std::string BPlusStatusText(int code);

}  // namespace kv::bplus
