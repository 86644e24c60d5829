/*
 * Maps each known DOS error number to a fixed English text through one switch that keeps no state.
 */
#include "platform/dos/dos_errors.h"

namespace kv {

std::string DosErrorText(int code) {
  switch (code) {
    case 2: return "File not found";
    case 3: return "Path not found";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case 6: return "Invalid file handle";
    case 8: return "Insufficient memory";
    case 11: return "Invalid format";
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
    // Zero and numbers not listed above end here, so a caller that shows the text has to handle an
    // empty one, for instance by showing the number instead.
    default: return "";
  }
}

}  // namespace kv
