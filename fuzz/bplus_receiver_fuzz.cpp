// What the host sends is outside input: any bytes must give packets or
// errors from the receiver, never a write past its buffer, a crash or a
// hang. The first byte picks the receiver's starting state; the rest goes
// to the byte-fed machine and then, through a line on the test clock, to
// the link's ReceivePacket.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bplus/link.h"
#include "bplus/receiver.h"
#include "platform/comms/dce_end.h"
#include "platform/dos/clock.h"

using namespace kv;
using namespace kv::bplus;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const CheckKind check = (mode & 0x10) ? CheckKind::Crc16 : CheckKind::Checksum;

  PacketReceiver rx;
  rx.Begin(mode % 10, check, mode & 0x20);
  for (char ch : bytes) {
    PacketReceiver::Event e = rx.Feed(static_cast<uint8_t>(ch));
    if (rx.Count() > kReceiveBufferSize) __builtin_trap();
    if (e == PacketReceiver::Event::Packet && rx.Type() != 'F' && rx.Number() != NextSeq(mode % 10)) __builtin_trap();
    if (e != PacketReceiver::Event::None) rx.Begin(mode % 10, check, false);
  }

  // The whole receive path, with its answers and time-outs, on the test
  // clock (a long idle step keeps the time-outs cheap).
  TestClock clock(1000000);
  clock.SetIdleStep(1000);
  SetClock(&clock);
  {
    InProcessLine line = MakeInProcessLine();
    LinkHooks hooks;
    BPlusLink link(*line.dte, hooks);
    line.dce->Write(bytes);
    const bool afterB = mode & 0x20;
    const bool noRetry = mode & 0x40;
    for (int calls = 0; calls < 64 && (line.dce->Unread() > 0 || line.dte->InBuffUsed() > 0); ++calls) {
      if (link.ReceivePacket(afterB && calls == 0, noRetry)) {
        if (link.ReceivedCount() > kReceiveBufferSize) __builtin_trap();
        if (link.ReceivedType() == '+') link.NegotiateParams(false);
      }
    }
    if (link.BlockSize() <= 0 || link.BlockSize() > 1024) __builtin_trap();
  }
  SetClock(nullptr);
  return 0;
}
