#pragma once
// The terminal's side of host-started transfers, played with the link layer
// alone as a file-transfer layer above it would: ENQ answered between
// transfers, DLE opening a session, '+' negotiated, then one T D (the file
// kept in memory, resumed from a partial copy when one is given) or one T U
// (sending `upload`). It stands in for that layer in these tests only.

#include <functional>
#include <string>

#include "bplus/link.h"

namespace kv::bplus::test {

class Terminal {
 public:
  explicit Terminal(BPlusLink& link) : link_(link) {}

  std::string upload;   // what a T U sends
  std::string partial;  // a partial download to resume from, if any

  // Serves the line until done() says so or the clock passes limitMs.
  void Serve(const std::function<bool()>& done, int64_t limitMs);

  struct Result {
    bool ended = false;        // a transfer request was carried out, whatever came of it
    bool ok = false;           // it ended with TC acknowledged
    std::string file;          // what a T D brought
    std::string hostFailure;   // the text of a host 'F' packet
    int64_t fileInfoSize = -1; // the size a "TI" packet gave
  };
  const Result& result() const { return r_; }

 private:
  void Session();
  void Download();
  void Upload();
  std::string Data() const;  // the received packet's bytes after the type
  bool WaitForChar(uint32_t seconds, uint8_t& c);

  BPlusLink& link_;
  Result r_;
};

}  // namespace kv::bplus::test
