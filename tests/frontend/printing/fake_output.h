#pragma once
// A scripted printer output: what it received, the status lines it shows
// call by call, and where its writes start to fail.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontend/printing/printer.h"
#include "platform/dos/files.h"

namespace kv::testutil {

struct FakeOutput {
  std::string bytes;
  // One status byte per PortStatus call, the last one repeating; empty: an
  // output without status lines.
  std::vector<uint8_t> statuses;
  size_t statusCalls = 0;
  // Bytes taken before every write fails with writeError.
  size_t acceptLimit = std::string::npos;
  int writeError = kDosWriteFailed;
  int closeResult = 0;
  int openError = 0;
  int opens = 0;
  int closes = 0;
  std::string openedName;
  int openedDestination = -1;
  // From this many bytes on the status shows paper out (30h).
  size_t paperOutAfter = std::string::npos;
  // Runs before each write.
  std::function<void()> onWrite;
};

class FakeChannel : public PrinterChannel {
 public:
  explicit FakeChannel(std::shared_ptr<FakeOutput> out) : out_(std::move(out)) {}
  int Write(const uint8_t* data, size_t n, size_t& written) override {
    written = 0;
    if (out_->onWrite) out_->onWrite();
    while (written < n) {
      if (out_->bytes.size() >= out_->acceptLimit) return out_->writeError;
      out_->bytes += static_cast<char>(data[written++]);
    }
    return 0;
  }
  std::optional<uint8_t> PortStatus() override {
    if (out_->bytes.size() >= out_->paperOutAfter) return 0x30;
    if (out_->statuses.empty()) return std::nullopt;
    size_t i = std::min(out_->statusCalls++, out_->statuses.size() - 1);
    return out_->statuses[i];
  }
  int Close() override {
    ++out_->closes;
    return out_->closeResult;
  }

 private:
  std::shared_ptr<FakeOutput> out_;
};

// Every printer opened while it lives reaches this fake output.
class FakePrinterOutput {
 public:
  FakePrinterOutput() : out(std::make_shared<FakeOutput>()) {
    SetPrinterOpener([o = out](std::string_view name, uint8_t destination, std::unique_ptr<PrinterChannel>& ch) {
      ++o->opens;
      o->openedName = std::string(name);
      o->openedDestination = destination;
      if (o->openError) return o->openError;
      ch = std::make_unique<FakeChannel>(o);
      return 0;
    });
  }
  ~FakePrinterOutput() { SetPrinterOpener(nullptr); }
  FakePrinterOutput(const FakePrinterOutput&) = delete;
  FakePrinterOutput& operator=(const FakePrinterOutput&) = delete;

  FakeOutput* operator->() { return out.get(); }
  std::shared_ptr<FakeOutput> out;
};

}  // namespace kv::testutil
