/*
 * Maps a status code to the text shown for it. The bias is taken off first, so recorded and base
 * codes give the same text, and codes without a case of their own go on to the DOS error texts.
 */
#include "platform/comms/status.h"

#include "platform/dos/dos_errors.h"

namespace kv {

std::string StatusText(int code) {
  // A recorded 12923 becomes 2923 and reads "Timed out waiting for data"; a plain 2923 is
  // unchanged by the remainder.
  switch (BaseStatus(code)) {
    case ecOk: return "OK";
    case ecOverrun: return "Receive buffer overrun";
    case ecParityError: return "Parity error";
    case ecFramingError: return "Framing error";
    case ecBreakReceived: return "Break received";
    case ecBufferFull: return "Transmit buffer full";
    case ecBufferEmpty: return "No character received";
    case ecNoCarrier: return "Carrier lost";
    case ecLineFailed: return "Serial line failed";
    case ecTimeout: return "Timed out waiting for data";
    case ecUserAbort: return "User aborted while waiting";
    case ecBadPortNumber: return "Invalid port number";
    case ecPortNotFound: return "Serial port not found";
    case ecPortInUse: return "Serial port in use";
    case ecNoPermission: return "No permission to open serial port";
    case ecBadLineSetting: return "Line speed or framing not supported";
    case ecBadPortSpec: return "Invalid serial port setting";
    case ecNotOpen: return "Serial port not open";
    // The protocol codes lie just under the bias of 10000, so the remainder keeps them apart too:
    // 19902 gives 9902.
    case ecCancelRequested: return "Cancel requested";
    case ecDuplicateBlock: return "Duplicate block received";
    case ecWrongBlock: return "Wrong block number received";
    case ecEndOfFile: return "End of transmitted file";
    case ecFileRenamed: return "Incoming file was renamed";
    case ecFileExists: return "Incomming file already exists";
    case ecUnexpectedChar: return "Unexpected char during protocol";
    case ecBadCheck: return "Incorrect CRC or checksum received";
    case ecModemError: return "Modem returned error (or other misc errors)";
    // ecOutOfMemory (8) arrives here, for one. The base value is passed on, because the DOS texts
    // know nothing of the bias.
    default: return DosErrorText(BaseStatus(code));  // the DOS and I/O results below 2900
  }
}

}  // namespace kv
