#include "platform/comms/status.h"

namespace kv {

std::string StatusText(int code) {
  switch (BaseStatus(code)) {
    case ecOk: return "OK";
    case 2: return "File not found";
    case 3: return "Path not found";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case 6: return "Invalid file handle";
    case ecOutOfMemory: return "Insufficient memory";
    case 12: return "Invalid file access code";
    case 15: return "Invalid drive number";
    case 16: return "Cannot remove current directory";
    case 17: return "Cannot rename across drives";
    case 18: return "No more files";
    case 100: return "Disk read error";
    case 101: return "Disk write error";
    case 102: return "File not assigned";
    case 103: return "File not open";
    case 104: return "File not open for input";
    case 105: return "File not open for output";
    case 150: return "Disk is write-protected";
    case 152: return "Drive not ready";
    case 162: return "Hardware failure";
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
    case ecCancelRequested: return "Cancel requested";
    case ecDuplicateBlock: return "Duplicate block received";
    case ecWrongBlock: return "Wrong block number received";
    case ecEndOfFile: return "End of transmitted file";
    case ecFileRenamed: return "Incoming file was renamed";
    case ecFileExists: return "Incomming file already exists";
    case ecUnexpectedChar: return "Unexpected char during protocol";
    case ecBadCheck: return "Incorrect CRC or checksum received";
    case ecModemError: return "Modem returned error (or other misc errors)";
    default: return "";
  }
}

}  // namespace kv
