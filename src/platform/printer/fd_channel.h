#pragma once
// The printer output over one file descriptor; not for use outside this
// folder.

#include "platform/printer/channel.h"

namespace kv::detail {

class FdChannel : public PrinterChannel {
 public:
  explicit FdChannel(int fd);
  ~FdChannel() override;
  FdChannel(const FdChannel&) = delete;
  FdChannel& operator=(const FdChannel&) = delete;

  int Write(const uint8_t* data, size_t n, size_t& written) override;
  std::optional<uint8_t> PortStatus() override;
  int Reset() override;
  int Flush() override;
  int Close() override;

 private:
  int fd_;
  bool regularFile_ = false;
  // A character device may have the parallel port's status lines; the
  // first ioctl it refuses shows it has none.
  bool maybePort_ = false;
};

}  // namespace kv::detail
