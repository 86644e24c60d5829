#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/comms/dce_end.h"
#include "platform/comms/test_clock.h"

namespace kv {
namespace {

std::string DrainData(DceEnd& dce, std::vector<DteEvent>* others = nullptr) {
  std::string data;
  DteEvent ev;
  while (dce.NextEvent(ev)) {
    if (ev.kind == DteEvent::Kind::Data) data += ev.data;
    else if (others) others->push_back(ev);
  }
  return data;
}

std::string ReadAll(ComPort& port) {
  std::string s;
  uint8_t c;
  while (port.CharReady() && port.GetChar(c)) s.push_back(static_cast<char>(c));
  return s;
}

TEST(InProcessLine, DataBothWaysAndLineChangesInOrder) {
  ScopedTestClock tc;
  auto line = MakeInProcessLine(1);
  ComPort& dte = *line.dte;
  DceEnd& dce = *line.dce;
  EXPECT_EQ(dte.PortNumber(), 1);
  EXPECT_TRUE(dce.Dtr());
  EXPECT_TRUE(dce.Rts());
  EXPECT_FALSE(dte.Carrier());

  ASSERT_TRUE(dte.PutString("ATDT555\r"));
  dte.SetDtr(false);
  ASSERT_TRUE(dte.PutChar('x'));
  dte.SendBreak(250);

  std::vector<DteEvent> evs;
  DteEvent ev;
  while (dce.NextEvent(ev)) evs.push_back(ev);
  ASSERT_EQ(evs.size(), 4u);
  EXPECT_EQ(evs[0].kind, DteEvent::Kind::Data);
  EXPECT_EQ(evs[0].data, "ATDT555\r");
  EXPECT_EQ(evs[1].kind, DteEvent::Kind::Dtr);
  EXPECT_FALSE(evs[1].on);
  EXPECT_EQ(evs[2].data, "x");
  EXPECT_EQ(evs[3].kind, DteEvent::Kind::Break);
  EXPECT_EQ(evs[3].ms, 250u);

  dce.Write(std::string("CONNECT 2400\r\n\x80\xff", 16));
  dce.SetCarrier(true);
  EXPECT_TRUE(dte.Carrier());
  EXPECT_EQ(ReadAll(dte), std::string("CONNECT 2400\r\n\x80\xff", 16));
  EXPECT_EQ(dte.BytesReceived(), 16);
}

TEST(InProcessLine, TimedGetRunsOnTheTestClockAndReportsTimeout) {
  ScopedTestClock tc;
  auto line = MakeInProcessLine();
  std::vector<int> reported;
  line.dte->SetErrorProc([&](ComPort&, int& code) { reported.push_back(code); });

  int64_t t0 = tc.clock.NowMs();
  uint8_t c = 0;
  EXPECT_FALSE(line.dte->GetCharTimeout(c, 18));
  EXPECT_GE(tc.clock.NowMs() - t0, TicksToMs(18));
  EXPECT_LT(tc.clock.NowMs() - t0, TicksToMs(18) + 50);
  EXPECT_EQ(line.dte->LastStatus(), 12923);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], 12923);

  // The far end answers from inside the wait, as the service would.
  int64_t answerAt = tc.clock.NowMs() + 500;
  line.dce->SetService([&] {
    if (TheClock().NowMs() >= answerAt && line.dce->Unread() == 0) line.dce->Write("!");
  });
  EXPECT_TRUE(line.dte->GetCharTimeout(c, 36));
  EXPECT_EQ(c, '!');
  EXPECT_EQ(line.dte->LastStatus(), 0);
}

TEST(InProcessLine, AbortProcEndsAWaitWithUserAbort) {
  ScopedTestClock tc;
  auto line = MakeInProcessLine();
  int polls = 0;
  line.dte->SetAbortProc([&] { return ++polls == 3; });
  uint8_t c;
  EXPECT_FALSE(line.dte->GetCharTimeout(c, 18 * 60));
  EXPECT_EQ(line.dte->LastStatus(), 12926);
  EXPECT_EQ(polls, 3);
}

TEST(InProcessLine, HardwareFlowDropsRtsAtHighMarkAndCtsHoldsTransmit) {
  ScopedTestClock tc;
  PortOptions opt;
  opt.rxBufferSize = 100;
  opt.txBufferSize = 10;
  auto line = MakeInProcessLine(0, opt);
  ComPort& dte = *line.dte;
  DceEnd& dce = *line.dce;
  dte.SetFlow(FlowControl::Hardware, 80, 60);

  dce.Write(std::string(90, 'a'));
  dte.Poll();
  EXPECT_EQ(dte.InBuffUsed(), 90u);
  EXPECT_FALSE(dce.Rts());
  uint8_t c;
  for (int i = 0; i < 29; ++i) ASSERT_TRUE(dte.GetChar(c));
  dte.Poll();
  EXPECT_FALSE(dce.Rts()) << "61 waiting is above the low mark";
  ASSERT_TRUE(dte.GetChar(c));
  dte.Poll();
  EXPECT_TRUE(dce.Rts());

  // The application's own RTS wish survives the flow control.
  dte.SetRts(false);
  EXPECT_FALSE(dce.Rts());
  dte.SetRts(true);

  DrainData(dce);
  dce.SetCts(false);
  ASSERT_TRUE(dte.PutString("0123456789"));
  EXPECT_EQ(DrainData(dce), "");
  EXPECT_EQ(dte.OutBuffFree(), 0u);
  EXPECT_FALSE(dte.PutChar('z'));
  EXPECT_EQ(dte.LastStatus(), 12910);
  EXPECT_FALSE(dte.PutCharTimeout('z', 18));
  EXPECT_EQ(dte.LastStatus(), 12923);
  dce.SetCts(true);
  dte.Poll();
  EXPECT_EQ(DrainData(dce), "0123456789");
}

// A port doing software flow with the marks 80 and 20 on a 100-byte
// buffer, sent 85 bytes: it has told the far end to stop.
InProcessLine LineHeldBySoftwareFlow() {
  PortOptions opt;
  opt.rxBufferSize = 100;
  auto line = MakeInProcessLine(0, opt);
  line.dte->SetFlow(FlowControl::Software, 80, 20);
  line.dce->Write(std::string(85, 'b'));
  line.dte->Poll();
  EXPECT_EQ(DrainData(*line.dce), std::string(1, kXoff));
  return line;
}

TEST(InProcessLine, SoftwareFlowSendsXoffXonAndObeysThem) {
  ScopedTestClock tc;
  auto line = LineHeldBySoftwareFlow();
  ComPort& dte = *line.dte;
  DceEnd& dce = *line.dce;
  uint8_t c;
  while (dte.InBuffUsed() > 20) ASSERT_TRUE(dte.GetChar(c));
  dte.Poll();
  EXPECT_EQ(DrainData(dce), std::string(1, kXon));

  // XOFF from the far end holds our data and is not delivered as data.
  dte.FlushIn();
  dce.Write(std::string(1, kXoff));
  ASSERT_TRUE(dte.PutString("held"));
  EXPECT_EQ(DrainData(dce), "");
  dce.Write(std::string("y") + static_cast<char>(kXon));
  dte.Poll();
  EXPECT_EQ(DrainData(dce), "held");
  EXPECT_EQ(ReadAll(dte), "y");
}

// TakeReady takes most of a burst without a call through the interface;
// every other receive call between two of its bytes sees the same bytes in
// the same order as if each had come through GetBlock.
TEST(InProcessLine, BytesTakenAtOnceStayInOrderWithEveryOtherReceiveCall) {
  ScopedTestClock tc;
  auto line = MakeInProcessLine();
  ComPort& dte = *line.dte;
  DceEnd& dce = *line.dce;
  dce.SetCarrier(true);
  dce.Write("abcdefghijkl");
  std::string seen;
  auto take = [&](int n) {
    uint8_t c;
    for (int i = 0; i < n; ++i)
      if (dte.TakeReady(c)) seen.push_back(static_cast<char>(c));
  };
  uint8_t c = 0;
  take(2);
  ASSERT_TRUE(dte.PeekChar(c));
  EXPECT_EQ(c, 'c');
  EXPECT_EQ(dte.InBuffUsed(), 10u);
  EXPECT_TRUE(dte.Carrier());  // looks at the line without taking bytes back
  take(1);
  ASSERT_TRUE(dte.GetChar(c));
  seen.push_back(static_cast<char>(c));
  take(1);
  uint8_t block[3];
  ASSERT_EQ(dte.GetBlock(block, 3), 3u);
  seen.append(reinterpret_cast<char*>(block), 3);
  take(1);
  ASSERT_TRUE(dte.GetCharTimeout(c, 1));
  seen.push_back(static_cast<char>(c));
  EXPECT_TRUE(dte.CharReady());
  take(1);
  EXPECT_EQ(seen, "abcdefghijk");
  EXPECT_EQ(dte.InBuffUsed(), 1u);
  dte.FlushIn();
  EXPECT_FALSE(dte.TakeReady(c));
  EXPECT_EQ(dte.InBuffUsed(), 0u);
  dce.Write("xyz");
  seen.clear();
  take(5);
  EXPECT_EQ(seen, "xyz");
  EXPECT_EQ(dte.BytesReceived(), 15);
}

// With the far end held, the byte that brings the buffer down to the low
// mark lets it go on, also when the bytes are taken with TakeReady.
TEST(InProcessLine, BytesTakenAtOnceLetAHeldFarEndGoOnAtTheLowMark) {
  ScopedTestClock tc;
  auto line = LineHeldBySoftwareFlow();
  ComPort& dte = *line.dte;
  DceEnd& dce = *line.dce;
  uint8_t c;
  // A block put sends what is queued for the line (without looking at
  // what came), the XON first when one is.
  const uint8_t dot = '.', bang = '!';
  for (int i = 0; i < 64; ++i) ASSERT_TRUE(dte.TakeReady(c));
  ASSERT_EQ(dte.PutBlock(&dot, 1), 1u);
  EXPECT_EQ(DrainData(dce), ".") << "21 waiting is above the low mark";
  ASSERT_TRUE(dte.TakeReady(c));
  ASSERT_EQ(dte.PutBlock(&bang, 1), 1u);
  EXPECT_EQ(DrainData(dce), std::string(1, kXon) + "!");
  int rest = 0;
  while (dte.TakeReady(c)) ++rest;
  EXPECT_EQ(rest, 20);
}

TEST(InProcessLine, FlushInDropsWhatHasArrivedAndClosingDropsTheLines) {
  ScopedTestClock tc;
  auto line = MakeInProcessLine();
  line.dce->Write("noise");
  line.dte->FlushIn();
  EXPECT_FALSE(line.dte->CharReady());
  line.dce->Write("ok");
  uint8_t c;
  ASSERT_TRUE(line.dte->PeekChar(c));
  EXPECT_EQ(c, 'o');
  EXPECT_EQ(line.dte->InBuffUsed(), 2u);

  DrainData(*line.dce);
  line.dte.reset();
  std::vector<DteEvent> evs;
  DrainData(*line.dce, &evs);
  ASSERT_EQ(evs.size(), 3u);
  EXPECT_EQ(evs[0].kind, DteEvent::Kind::Dtr);
  EXPECT_EQ(evs[1].kind, DteEvent::Kind::Rts);
  EXPECT_EQ(evs[2].kind, DteEvent::Kind::Closed);
  EXPECT_FALSE(line.dce->DteOpen());
}

}  // namespace
}  // namespace kv
