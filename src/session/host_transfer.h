#pragma once
// What the receive path hands to the file-transfer object: the host's ENQ,
// its DLE (which starts a whole host-started transfer), and its request for
// the terminal identification. The transfer layer supplies the real object;
// until then the stand-in answers only the identification.

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

class ComPort;

class HostTransfer {
 public:
  virtual ~HostTransfer() = default;
  // ENQ outside a packet exchange.
  virtual void AnswerEnq() = 0;
  // DLE: runs one host-started session to its end; true when a transfer
  // request was carried out.
  virtual bool RunHostSession() = 0;
  // ESC I, with the size of the text window the session draws in.
  virtual void SendTerminalId(int rows, int columns) = 0;
  // The step that asks the host for a file names the direction ('D' the
  // host sends, 'U' we send) and the local file; only a request for it
  // may use that name (and only an offered file is ever uploaded). An
  // offer clears the outcome of the last transfer.
  virtual void OfferTransfer(char direction, std::string_view localName);
  virtual void WithdrawOffer() {}
  // The outcome of the last transfer request.
  virtual bool TransferOk() const { return false; }

  // What the last transfer request the host made came to. A step notes the
  // number before its wait and compares after it, so an earlier transfer
  // (or none at all) is never taken for the one it asked for.
  struct Report {
    uint64_t number = 0;     // counts the host's transfer requests; 0: none yet
    char direction = 0;      // 'D' or 'U'
    bool offered = false;    // it was the transfer a step offered
    bool ok = false;         // it completed
    std::string file;        // the local file
  };
  virtual Report LastTransfer() const { return {}; }
};

class UnpluggedTransfer : public HostTransfer {
 public:
  explicit UnpluggedTransfer(ComPort& port) : port_(port) {}
  void AnswerEnq() override;
  bool RunHostSession() override;
  void SendTerminalId(int rows, int columns) override;

 private:
  ComPort& port_;
};

}  // namespace kv
