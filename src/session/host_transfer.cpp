#include "session/host_transfer.h"

#include "platform/comms/com_port.h"
#include "session/escape_filter.h"
#include "session/seam.h"

namespace kv {

void HostTransfer::OfferTransfer(char direction, std::string_view localName) {
  (void)direction;
  (void)localName;
  // Seam: only the transfer layer keeps offers.
  NoteSeam("the offered-names registry of the file transfer");
}

void HostTransferStandIn::AnswerEnq() {
  // Seam: the transfer layer answers ENQ and resets its parameters.
  NoteSeam("the file transfer's answer to ENQ");
}

bool HostTransferStandIn::RunHostSession() {
  // Seam: the transfer layer runs the host-started session.
  NoteSeam("the host-started file transfer");
  return false;
}

void HostTransferStandIn::SendTerminalId(int rows, int columns) {
  port_.PutString(TerminalIdAnswer(rows, columns));
}

}  // namespace kv
