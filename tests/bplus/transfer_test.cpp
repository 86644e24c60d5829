// Our link against the simulated host's B+ side over the simulated line,
// both ways, clean and at one garbled byte in a thousand, then with each of
// the host's faults, Classic B and resume. The file must arrive byte for
// byte.

#include <gtest/gtest.h>

#include "platform/dos/clock.h"
#include "tests/bplus/terminal.h"
#include "tests/testutil/files.h"
#include "tools/hostsim/bplus_dce.h"
#include "tools/linesim/sim_line.h"

namespace kv::bplus::test {
namespace {

using hostsim::BpFault;
using hostsim::BpJob;

std::string TestFile(size_t n, uint32_t seed) { return testutil::PseudoRandomBytes(n, seed); }

struct Outcome {
  bool hostOk = false;
  bool hostFinished = false;
  Terminal::Result term;
  std::string hostReceived;
  std::string hostFailure;  // the terminal's failure text as the host got it
  std::string transcript;
  int transcriptErrors = 0;
  int resyncs = 0;     // the host's, as a sender
  int termErrors = 0;  // ours
  int64_t resumedAt = -1;
  uint64_t garbled = 0;
  double seconds = 0;
};

struct Rig {
  BpJob job;
  linesim::LaneSettings line;
  uint32_t baud = 2400;
  std::string upload;
  std::string partial;
};

Outcome Transfer(const Rig& setup) {
  Outcome run;
  TestClock clock(1000000);
  SetClock(&clock);
  {
    PortOptions options;
    options.line.baud = setup.baud;
    InProcessLine line = MakeInProcessLine(0, options);
    linesim::SimulatedLine sim(*line.dce, linesim::Both(setup.line));
    hostsim::Transcript transcript;
    hostsim::BpDce host(sim, setup.job, transcript);
    LinkHooks hooks;  // no keys, no screen
    BPlusLink link(*line.dte, hooks);
    Terminal term(link);
    term.upload = setup.upload;
    term.partial = setup.partial;
    host.Start();
    int64_t hostDoneAt = -1;
    term.Serve(
        [&] {
          if (host.host().Finished() && hostDoneAt < 0) hostDoneAt = clock.NowMs();
          // The terminal ends its transfer at once or within a wait after the host.
          return hostDoneAt >= 0 && (term.result().ended || clock.NowMs() - hostDoneAt > 120000);
        },
        clock.NowMs() + 4 * 3600 * 1000);
    run.hostFinished = host.host().Finished();
    run.hostOk = host.host().Succeeded();
    run.term = term.result();
    run.hostReceived = host.host().Received();
    run.hostFailure = host.host().TerminalFailure();
    run.resyncs = host.host().Resyncs();
    run.termErrors = link.TotalErrors();
    run.resumedAt = host.host().ResumedAt();
    run.transcript = transcript.Text(false);
    run.transcriptErrors = transcript.Errors();
    run.garbled = sim.toFar().stats().corrupted + sim.toNear().stats().corrupted;
    run.seconds = (clock.NowMs() - 1000000) / 1000.0;
  }
  SetClock(nullptr);
  return run;
}

std::string Tail(const std::string& s) { return s.size() > 6000 ? s.substr(s.size() - 6000) : s; }

BpJob Download(const std::string& data) {
  BpJob job;
  job.direction = BpJob::Direction::Download;
  job.data = data;
  return job;
}

BpJob Upload() {
  BpJob job;
  job.direction = BpJob::Direction::Upload;
  job.fileName = "REPLY.TXT";
  return job;
}

// 512-byte blocks: at one byte in a thousand garbled, a 1024-byte block
// fails more often than not.
std::string HalfKBlocks() {
  std::string p = BpJob::DefaultParams();
  p[2] = 4;
  return p;
}

TEST(Transfer, BothWaysCleanAndNoisy) {
  const std::string file = TestFile(20000, 7);
  struct Case {
    const char* name;
    bool upload;
    uint32_t corruptPerMillion;
    uint32_t seed;
  };
  // Each seeded line repeats exactly; three noisy lines each way.
  const Case cases[] = {
      {"download, clean", false, 0, 1},         {"download, 1 byte in 1000 garbled", false, 1000, 1991},
      {"download, noisy line 2", false, 1000, 2}, {"download, noisy line 3", false, 1000, 3},
      {"upload, clean", true, 0, 1},            {"upload, 1 byte in 1000 garbled", true, 1000, 1991},
      {"upload, noisy line 2", true, 1000, 2},    {"upload, noisy line 3", true, 1000, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig s;
    s.job = c.upload ? Upload() : Download(file);
    if (c.corruptPerMillion) s.job.params = HalfKBlocks();
    s.upload = c.upload ? file : "";
    s.line.bitsPerSecond = 2400;
    s.line.corruptPerMillion = c.corruptPerMillion;
    s.line.seed = c.seed;
    Outcome r = Transfer(s);
    ASSERT_TRUE(r.hostOk) << Tail(r.transcript);
    ASSERT_TRUE(r.term.ok) << Tail(r.transcript);
    EXPECT_EQ(r.transcriptErrors, 0) << Tail(r.transcript);
    EXPECT_TRUE(r.term.hostFailure.empty());
    if (c.upload) {
      EXPECT_TRUE(r.hostReceived == file) << "upload differs, " << r.hostReceived.size() << " bytes";
    } else {
      EXPECT_TRUE(r.term.file == file) << "download differs, " << r.term.file.size() << " bytes";
      EXPECT_EQ(r.term.fileInfoSize, 20000);
    }
    EXPECT_NE(r.transcript.find("parameters: window 2, block " + std::string(c.corruptPerMillion ? "512" : "1024") +
                                ", CRC-16"),
              std::string::npos);
    if (c.corruptPerMillion) {
      EXPECT_GT(r.garbled, 10u);
      // Whoever sent the file found out and sent again.
      EXPECT_GT(c.upload ? r.termErrors : r.resyncs, 0);
    } else {
      EXPECT_EQ(r.resyncs, 0);
      // 20000 bytes at 240 characters a second, with the quoting and the
      // packets' own bytes, and the turn-arounds.
      EXPECT_LT(r.seconds, 130.0);
    }
  }
}

TEST(Transfer, ClassicBWithoutParameters) {
  const std::string file = TestFile(3000, 11);
  for (bool upload : {false, true}) {
    SCOPED_TRACE(upload ? "upload" : "download");
    Rig s;
    s.job = upload ? Upload() : Download(file);
    s.job.sendPlus = false;
    s.upload = upload ? file : "";
    Outcome r = Transfer(s);
    ASSERT_TRUE(r.hostOk && r.term.ok) << Tail(r.transcript);
    EXPECT_TRUE((upload ? r.hostReceived : r.term.file) == file);
    EXPECT_EQ(r.transcript.find("parameters:"), std::string::npos);
    // Classic B: 512-byte blocks, one packet at a time.
    EXPECT_NE(r.transcript.find(upload ? "< #2 N 512 bytes" : "> #2 N 512 bytes"), std::string::npos)
        << Tail(r.transcript);
  }
}

TEST(Transfer, TheHostsFaultsAreSurvived) {
  const std::string file = TestFile(6000, 3);
  struct Case {
    BpFault::Kind kind;
    int n;
    bool upload;
    const char* seen;  // the transcript's note of the fault
  };
  // The host's new packets, counted by the faults: '+' (#1), T (#3, after
  // our '+' #2), TI (#4), then the blocks (#5 on). The packets it takes: our
  // '+', then (upload) our blocks.
  const Case cases[] = {
      {BpFault::Kind::BadCheck, 4, false, "fault: bad check on #5"},
      {BpFault::Kind::Drop, 5, false, "fault: packet #6 dropped"},
      {BpFault::Kind::Duplicate, 4, false, "fault: packet #5 sent twice"},
      {BpFault::Kind::WrongSeq, 4, false, "fault: packet #5 numbered 6"},
      {BpFault::Kind::Oversize, 5, false, "fault: packet #6 carries 1100 data bytes"},
      {BpFault::Kind::BadCheck, 2, false, "fault: bad check on #3"},
      {BpFault::Kind::Nak, 3, true, "fault: NAK for #"},
      {BpFault::Kind::WaitAck, 2, true, "fault: Wait-ACK before answering #"},
      {BpFault::Kind::WaitAck, 1, false, "fault: Wait-ACK before answering #2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seen);
    Rig s;
    s.job = c.upload ? Upload() : Download(file);
    s.job.faults.push_back(BpFault{c.kind, c.n});
    s.upload = c.upload ? file : "";
    Outcome r = Transfer(s);
    EXPECT_NE(r.transcript.find(c.seen), std::string::npos) << Tail(r.transcript);
    ASSERT_TRUE(r.hostOk && r.term.ok) << Tail(r.transcript);
    EXPECT_EQ(r.transcriptErrors, 0) << Tail(r.transcript);
    EXPECT_TRUE((c.upload ? r.hostReceived : r.term.file) == file);
  }
}

TEST(Transfer, AHostFailurePacketEndsTheDownload) {
  Rig s;
  s.job = Download(TestFile(6000, 5));
  s.job.faults.push_back(BpFault{BpFault::Kind::Failure, 5, 0, "EDisk error on host"});
  Outcome r = Transfer(s);
  EXPECT_FALSE(r.hostOk);
  EXPECT_TRUE(r.hostFinished);
  EXPECT_FALSE(r.term.ok);
  EXPECT_EQ(r.term.hostFailure, "EDisk error on host");
  EXPECT_NE(r.transcript.find("failed: host failure packet acknowledged"), std::string::npos) << Tail(r.transcript);
}

TEST(Transfer, ResumeContinuesOrStartsAgain) {
  const std::string file = TestFile(9000, 9);
  struct Case {
    const char* name;
    std::string partial;
    bool allowResume;
    int64_t resumedAt;
  };
  std::string spoilt = file.substr(0, 4000);
  spoilt[100] ^= 0x5A;
  const Case cases[] = {
      {"the host's copy matches: the rest comes", file.substr(0, 4000), true, 4000},
      {"the partial file differs: Tf and all of it", spoilt, true, -1},
      {"the host does not resume: Tf and all of it", file.substr(0, 4000), false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig s;
    s.job = Download(file);
    s.job.allowResume = c.allowResume;
    s.partial = c.partial;
    Outcome r = Transfer(s);
    ASSERT_TRUE(r.hostOk && r.term.ok) << Tail(r.transcript);
    EXPECT_TRUE(r.term.file == file);
    EXPECT_EQ(r.resumedAt, c.resumedAt);
    // After our Tr (#4) the host's answer is #5.
    const bool refused = r.transcript.find("> #5 T \"f\"") != std::string::npos;
    EXPECT_EQ(refused, c.resumedAt < 0) << r.transcript.substr(0, 3000);
  }
}

}  // namespace
}  // namespace kv::bplus::test
