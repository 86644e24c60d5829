#include "session/host_transfer.h"

#include "platform/comms/com_port.h"
#include "session/escape_filter.h"
#include "session/unplugged.h"

namespace kv {

void HostTransfer::OfferTransfer(char direction, std::string_view localName) {
  (void)direction;
  (void)localName;
  // Only the transfer layer keeps offers.
  NoteUnplugged("the offered-names registry of the file transfer");
}

void UnpluggedTransfer::AnswerEnq() {
  // The transfer layer answers ENQ and resets its parameters.
  NoteUnplugged("the file transfer's answer to ENQ");
}

bool UnpluggedTransfer::RunHostSession() {
  // The transfer layer runs the host-started session.
  NoteUnplugged("the host-started file transfer");
  return false;
}

void UnpluggedTransfer::SendTerminalId(int rows, int columns) {
  port_.PutString(TerminalIdAnswer(rows, columns));
}

}  // namespace kv
