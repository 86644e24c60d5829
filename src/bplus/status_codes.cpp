/*
 * Gives the layer's own texts by base code, so 19980 reads "Resyncing with host", and leaves other
 * codes to the comms layer.
 */
#include "bplus/status_codes.h"

namespace kv::bplus {

std::string BPlusStatusText(int code) {
  switch (BaseStatus(code)) {
    case 9980: return "Resyncing with host";
    case 9981: return "Received Wait-ACK from host";
    case 9983: return "Host requested cancel";
    case 9984: return "Disk IO error";
    case 9985: return "Processing Resume: calculating CRC";
    case 9986: return "Host calculating CRC";
    case 9988: return "CRC check failed, rewinding";
    case 9989: return "Overwriting original file";
    case 9990: return "Unknown packet type received";
    // The code is passed on whole, not reduced to its base.
    default: return StatusText(code);
  }
}

}  // namespace kv::bplus
