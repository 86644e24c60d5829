// Host-started sessions against a scripted far end, for what a well-behaved
// host never sends: malformed and unknown requests, a 'T' packet that comes
// as the acknowledgement of our '+' packet, and a disk that fills up.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "bplus/status_codes.h"
#include "bplus/transfer.h"
#include "platform/comms/com_port.h"
#include "tests/bplus/link_rig.h"
#include "tests/testutil/temp_dir.h"

namespace kv::bplus::test {
namespace {

struct ScriptRig {
  LinkRig rig;
  AckEveryPacket acks;
  BPlusProtocol* t = nullptr;

  explicit ScriptRig(std::string dir, FileExistsAnswer answer = FileExistsAnswer::Resume) {
    auto p = std::make_unique<BPlusProtocol>(*rig.line.dte, rig.hooks, answer, [dir] { return dir; });
    t = p.get();
    rig.link = std::move(p);
  }
  // The host's packet after its DLE, which the session's receive path took.
  bool Open(const std::string& packet) {
    rig.Host(packet.substr(1));
    return t->RunHostSession();
  }
  std::string Failure() const {
    for (const std::string& b : acks.bodies)
      if (!b.empty() && b[0] == 'F') return b.substr(1);
    return {};
  }
};

TEST(BPlusScriptedSession, MalformedRequestsAreRefused) {
  testutil::TempDir d;
  struct Case {
    std::string body;
    bool ran;
    std::string failure;
  } cases[] = {
      {"TdBX.TXT", false, "NUnimplemented Transfer Function"},
      {"T", false, "NUnimplemented Transfer Function"},
      {"TD", false, "NUnimplemented File Type"},
      {"TDXX.TXT", false, "NUnimplemented File Type"},
      {"TDB", true, "CCannot create file"},  // no name at all
      {"Q", false, "NUnknown packet type"},
  };
  for (const Case& c : cases) {
    ScriptRig s(d.path());
    s.rig.responder = std::ref(s.acks);
    EXPECT_EQ(s.Open(HostPacket(1, c.body)), c.ran) << c.body;
    EXPECT_EQ(s.Failure(), c.failure) << c.body;
    EXPECT_NE(s.rig.line.dte->LastStatus(), 0) << c.body;
  }
}

TEST(BPlusScriptedSession, TheRequestHeldByThePlusExchangeIsCarriedOut) {
  testutil::TempDir d;
  ScriptRig s(d.path());
  // Our '+' packet (#2) is acknowledged only by the host's next packet, the
  // request (#3); our acknowledgement of it brings "TC" (#4).
  hostsim::bp::Scanner scan;
  s.rig.responder = [&](LinkRig& r, const std::string& fresh) {
    for (char ch : fresh) {
      hostsim::bp::Token tok;
      if (!scan.Feed(static_cast<uint8_t>(ch), tok)) continue;
      if (tok.kind == hostsim::bp::Token::Kind::Packet && tok.body[0] == '+') r.Host(HostPacket(3, "TDBHELD.TXT"));
      if (tok.kind == hostsim::bp::Token::Kind::DlePair && tok.byte == '3') r.Host(HostPacket(4, "NHello"));
      if (tok.kind == hostsim::bp::Token::Kind::DlePair && tok.byte == '4') r.Host(HostPacket(5, "TC"));
    }
  };
  EXPECT_TRUE(s.Open(HostPacket(1, "+" + HostParams(1, 4, 0))));
  EXPECT_TRUE(s.t->TransferOk());
  EXPECT_EQ(d.Read("HELD.TXT"), "Hello");
}

TEST(BPlusScriptedSession, AFullDiskFailsTheDownload) {
  // A file-size limit below the first packet makes the write fail as a full
  // disk does (the open and the truncation still work).
  testutil::TempDir d;
  ScriptRig s(d.path(), FileExistsAnswer::Overwrite);
  bool sent = false;
  s.rig.responder = [&](LinkRig& r, const std::string& fresh) {
    s.acks(r, fresh);
    if (!sent && r.sent.find(Bytes({kDle, '1'})) != std::string::npos) {
      sent = true;
      r.Host(HostPacket(2, "Ndata"));
    }
  };
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit tiny = old;
  tiny.rlim_cur = 2;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  const bool opened = s.Open(HostPacket(1, "TDBFULL"));
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_TRUE(opened);
  EXPECT_FALSE(s.t->TransferOk());
  EXPECT_EQ(s.Failure(), "EWrite failure");
  EXPECT_EQ(s.rig.line.dte->LastStatus(), kStDiskIo);
}

}  // namespace
}  // namespace kv::bplus::test
