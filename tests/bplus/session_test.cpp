// Host-started sessions against the simulated host's B+ side over the
// simulated line: which file is written under which name, what an existing
// file gets, resume, uploads, and what is refused.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "bplus/status_codes.h"
#include "bplus/transfer.h"
#include "platform/comms/com_port.h"
#include "platform/dos/clock.h"
#include "tests/testutil/files.h"
#include "tests/testutil/temp_dir.h"
#include "tools/hostsim/bplus_dce.h"
#include "tools/linesim/sim_line.h"

namespace kv::bplus {
namespace {

using hostsim::BpJob;
using testutil::TempDir;

std::string TestFile(size_t n, uint32_t seed) { return testutil::PseudoRandomBytes(n, seed); }

// Session copies these out of the line, the host and the protocol before they are destroyed, so a
// test can inspect them afterwards.
struct Outcome {
  bool ran = false;  // RunBPlusSession said a request was carried out
  bool ok = false;   // TransferOk
  int status = 0;    // the port's last status after the session
  bool hostOk = false;
  std::string hostFailure;  // our failure packet as the host got it
  std::string hostReceived;
  // Stays at -1 when the download did not resume. In ResumeByCrc the matching 4000-byte partial
  // file gives 4000.
  int64_t resumedAt = -1;
  std::string transcript;
  std::string fileName;
  int asked = 0;  // times the file-exists procedure ran
  HostTransfer::Report report;
};

// What a test sets up for one call of Session, which only reads it.
struct Rig {
  BpJob job;
  std::string dir;  // the download directory
  // The second member says whether a user gave the answer. False stands for the default having
  // been taken, and ResumeByCrc shows that the two end differently.
  FileExistsChoice answer{FileExistsAnswer::Resume, false};
  // 'D' or 'U' offers offerName in that direction. Zero makes no offer at all.
  char offerDirection = 0;
  std::string offerName;
  linesim::LaneSettings line{9600, 0, 0, 0, 1};
};

// Plays the receive loop of a terminal by hand: it polls the port, gives ENQ and DLE to the
// protocol, and stops once the host has finished and the session has run, or when a time limit
// passes.
Outcome Session(const Rig& s) {
  Outcome run;
  TestClock clock(1000000);
  // The global clock points at a local object. It goes in before the port, line and protocol are
  // built, and the inner block destroys those while it is still installed.
  SetClock(&clock);
  {
    PortOptions options;
    options.line.baud = 9600;
    InProcessLine line = MakeInProcessLine(0, options);
    linesim::SimulatedLine sim(*line.dce, linesim::Both(s.line));
    hostsim::Transcript transcript;
    hostsim::BpDce host(sim, s.job, transcript);
    BPlusProtocol t(*line.dte, LinkHooks{}, FileExistsAnswer::Resume, [&] { return s.dir; });
    // Counts each call, so a test can tell that the question was asked just once, or not at all
    // for a new file.
    t.SetFileExistsProc([&](BPlusProtocol&) {
      ++run.asked;
      return s.answer;
    });
    // The offer has to be in place before the host starts, because the host's request is matched
    // against it.
    if (s.offerDirection) t.OfferTransfer(s.offerDirection, s.offerName);
    host.Start();
    // The session's receive path: ENQ answered, DLE opens a session.
    const int64_t limit = clock.NowMs() + 3600 * 1000;
    int64_t hostDoneAt = -1;
    // The limit is one hour on the test clock, so a session that hangs ends the loop instead of
    // the test run.
    while (clock.NowMs() < limit) {
      if (host.host().Finished() && hostDoneAt < 0) hostDoneAt = clock.NowMs();
      // With the host finished, a session that was carried out ends the loop at once. Otherwise
      // the terminal gets another 60 seconds, so a request that never sets ran does not wait for
      // the full hour.
      if ((run.ran && hostDoneAt >= 0) || (hostDoneAt >= 0 && clock.NowMs() - hostDoneAt > 60000)) break;
      uint8_t c = 0;
      // Peeking leaves the byte in the port. While there is none, the loop relies on Idle for
      // simulated time to move on.
      if (!line.dte->PeekChar(c)) {
        clock.Idle();
        continue;
      }
      line.dte->GetChar(c);
      // The control byte is already taken, so RunHostSession starts with what follows the DLE.
      // Other bytes are dropped, and ran stays true once set.
      if (c == 0x05) t.AnswerEnq();
      else if (c == 0x10 && t.RunHostSession()) run.ran = true;
    }
    run.ok = t.TransferOk();
    run.report = t.LastTransfer();
    run.status = line.dte->LastStatus();
    run.fileName = t.FileName();
    run.hostOk = host.host().Succeeded();
    run.hostFailure = host.host().TerminalFailure();
    run.hostReceived = host.host().Received();
    run.resumedAt = host.host().ResumedAt();
    run.transcript = transcript.Text(false);
  }
  // Must come before the return, or the global pointer would outlive the clock.
  SetClock(nullptr);
  return run;
}

// Leaves direction at BpJob's default, which the tests here rely on being a download.
BpJob Download(const std::string& name, const std::string& data) {
  BpJob job;
  job.fileName = name;
  job.data = data;
  return job;
}

// Puts a space after each name, so an empty directory gives an empty string.
std::string Files(const TempDir& d) {
  std::string names;
  for (const auto& e : std::filesystem::directory_iterator(d.path())) names += e.path().filename().string() + " ";
  return names;
}

// The host sends the name in lower case and the file lands in upper case. Each case then checks
// the directory, the kept or replaced contents, and what both sides report.
TEST(BPlusSession, DownloadsByTheFileThatIsThere) {
  const std::string file = TestFile(5000, 3);
  const std::string old = "an older copy of the readme";
  struct Case {
    const char* name;
    bool exists;
    FileExistsChoice answer;
    const char* expectFiles;  // what the directory holds afterwards
    bool ok;
    std::string failure;
  } cases[] = {
      {"new file", false, {FileExistsAnswer::Resume, false}, "README.TXT ", true, ""},
      {"overwrite", true, {FileExistsAnswer::Overwrite, true}, "README.TXT ", true, ""},
      {"rename", true, {FileExistsAnswer::Rename, true}, "$EADME.TXT README.TXT ", true, ""},
      {"refuse", true, {FileExistsAnswer::Refuse, true}, "README.TXT ", false, "CCannot create file"},
  };
  for (const Case& c : cases) {
    TempDir d;
    // The old text differs from the download, so reading the file back tells whether it was
    // replaced.
    if (c.exists) d.Write("README.TXT", old);
    Rig s;
    s.job = Download("readme.txt", file);
    s.dir = d.path();
    s.answer = c.answer;
    Outcome r = Session(s);
    EXPECT_TRUE(r.ran) << c.name;
    EXPECT_EQ(r.ok, c.ok) << c.name << r.transcript;
    EXPECT_EQ(r.hostOk, c.ok) << c.name;
    EXPECT_EQ(r.hostFailure, c.failure) << c.name;
    EXPECT_EQ(r.asked, c.exists ? 1 : 0) << c.name;
    std::string names = Files(d);
    // The listing's order is the file system's.
    for (const std::string& want : {std::string("README.TXT"), std::string("$EADME.TXT")}) {
      // Presence must agree both ways, so an unexpected file fails as well as a lacking one. The
      // search is by substring, which works because neither "README.TXT" nor "$EADME.TXT" contains
      // the other.
      EXPECT_EQ(names.find(want) != std::string::npos, std::string(c.expectFiles).find(want) != std::string::npos)
          << c.name << ": " << names;
    }
    const std::string landed = c.answer.answer == FileExistsAnswer::Rename ? "$EADME.TXT" : "README.TXT";
    // After a refusal README.TXT must still hold the old text; after an overwrite it must hold the
    // download.
    EXPECT_EQ(d.Read(landed), c.ok ? file : old) << c.name;
    if (c.answer.answer == FileExistsAnswer::Rename) {
      EXPECT_EQ(d.Read("README.TXT"), old);
    }
    if (c.ok) {
      EXPECT_EQ(r.status, 0) << c.name;
    }
    if (c.answer.answer == FileExistsAnswer::Refuse) {
      EXPECT_EQ(r.status, kStatusBias + ecFileExists);
    }
  }
}

TEST(BPlusSession, ResumeByCrc) {
  const std::string file = TestFile(9000, 5);
  std::string spoilt = file.substr(0, 4000);
  // Flips a single bit and keeps the length at 4000, so only the check over the contents can
  // reveal the difference.
  spoilt[100] ^= 1;
  struct Case {
    const char* name;
    std::string partial;
    // Decides what a failed resume does to the partial file: by default it is kept and the
    // download gets a new name, while a user's explicit choice lets the download replace it in
    // place.
    bool byUser;
    bool hostResumes;
    int64_t resumedAt;
    const char* landed;  // where the whole file is afterwards
  } cases[] = {
      {"matching prefix", file.substr(0, 4000), false, true, 4000, "DATA.BIN"},
      {"changed prefix, resumed by default: renamed", spoilt, false, true, -1, "$ATA.BIN"},
      {"host refuses, resumed by default: renamed", file.substr(0, 4000), false, false, -1, "$ATA.BIN"},
      {"changed prefix, user asked: rewound", spoilt, true, true, -1, "DATA.BIN"},
  };
  for (const Case& c : cases) {
    TempDir d;
    d.Write("DATA.BIN", c.partial);
    Rig s;
    s.job = Download("DATA.BIN", file);
    s.job.allowResume = c.hostResumes;
    s.dir = d.path();
    s.answer = {FileExistsAnswer::Resume, c.byUser};
    Outcome r = Session(s);
    EXPECT_TRUE(r.ok) << c.name << r.transcript;
    EXPECT_EQ(r.resumedAt, c.resumedAt) << c.name;
    EXPECT_EQ(d.Read(c.landed), file) << c.name;
    // Where the download was renamed, the partial file must have survived unchanged.
    if (std::string(c.landed) != "DATA.BIN") {
      EXPECT_EQ(d.Read("DATA.BIN"), c.partial) << c.name;
    }
  }
}

TEST(BPlusSession, ResumeNeedsBothSidesAgreeing) {
  // The host offers no download resume: "resume" renames, nothing is overwritten.
  const std::string file = TestFile(3000, 9);
  TempDir d;
  d.Write("DATA.BIN", "partial");
  Rig s;
  s.job = Download("DATA.BIN", file);
  // Switches off the host's side of download resume. The answer stays at the rig's default, a
  // resume that no user chose.
  s.job.params[14] = 0;
  s.dir = d.path();
  Outcome r = Session(s);
  EXPECT_TRUE(r.ok) << r.transcript;
  EXPECT_EQ(r.transcript.find("Tr"), std::string::npos);
  EXPECT_EQ(d.Read("DATA.BIN"), "partial");
  EXPECT_EQ(d.Read("$ATA.BIN"), file);
}

TEST(BPlusSession, ClassicBAndNoisyDownloads) {
  const std::string file = TestFile(12000, 11);
  // The first pass leaves out the '+' negotiation on a clean line; the second negotiates and
  // garbles bytes.
  for (bool classic : {true, false}) {
    TempDir d;
    Rig s;
    s.job = Download("F.ZIP", file);
    s.job.sendPlus = !classic;
    if (!classic) {
      // The value 4 selects 512-byte blocks, which get through a noisy line more often than
      // 1024-byte ones. At 1000 in a million, about 12 of the file's 12000 bytes would be garbled,
      // and the fixed seed keeps the run repeatable.
      s.job.params[2] = 4;
      s.line.corruptPerMillion = 1000;
      s.line.seed = 1991;
    }
    s.dir = d.path();
    Outcome r = Session(s);
    EXPECT_TRUE(r.ok) << classic << r.transcript.substr(0, 3000);
    EXPECT_EQ(d.Read("F.ZIP"), file) << classic;
  }
}

TEST(BPlusSession, HostileNamesCreateNothingOutside) {
  // "A\x01" and "B" are separate literals because B is a hex digit and would otherwise be read as
  // part of the escape.
  for (const std::string& name : std::vector<std::string>{"../../x", "/x", "C:\\X.TXT", "A\x01" "B", "..", ".", std::string(80, 'A'), "DIR/X"}) {
    TempDir outer;
    // The download directory sits one level down, so a file written beside it in the outer
    // directory is counted too.
    const std::string dir = outer / "dl";
    std::filesystem::create_directory(dir);
    Rig s;
    s.job = Download(name, "payload");
    s.dir = dir;
    Outcome r = Session(s);
    EXPECT_FALSE(r.ok) << name;
    EXPECT_EQ(r.hostFailure, "CCannot create file") << name;
    size_t count = 0;
    // Adds 1 for a regular file and 0 for a directory, so "dl" itself does not count.
    for (const auto& e : std::filesystem::recursive_directory_iterator(outer.path())) count += e.is_regular_file();
    EXPECT_EQ(count, 0u) << name;
  }
}

TEST(BPlusSession, EmptyDownloadDirectoryIsNotTheRoot) {
  // An empty directory adds no slash, which would have made the path "/A.TXT".
  EXPECT_EQ(BPlusProtocol::DownloadPath("", "A.TXT"), "A.TXT");
  EXPECT_EQ(BPlusProtocol::DownloadPath("/dl", "A.TXT"), "/dl/A.TXT");
  EXPECT_EQ(BPlusProtocol::DownloadPath("/dl/", "A.TXT"), "/dl/A.TXT");
  // 70 + 1 + 12 makes 83 characters. The result is an empty string, not a shortened path that
  // would name another file.
  EXPECT_EQ(BPlusProtocol::DownloadPath(std::string(70, 'd'), "ABCDEFGH.TXT"), "");  // would be cut
  EXPECT_EQ(BPlusProtocol::RenamedPath("/dl/README.TXT"), "/dl/$EADME.TXT");
}

// The digits start at the fourth character, after the 'I' and two more, and end at the first
// character that is no digit. The largest size taken is 2147483647; one more, or no number at all,
// gives 0.
TEST(BPlusSession, FileInfoSize) {
  struct Case {
    std::string data;  // after the type byte
    int64_t size;
  } cases[] = {
      {"I  12345", 12345},  {"I  ", 0},           {"I", 0},           {"I  abc", 0},
      {"I  2147483647", 2147483647}, {"I  2147483648", 0}, {"I  99999999999999999999999", 0},
      {"I  42 rest", 42},
  };
  for (const Case& c : cases) EXPECT_EQ(FileInfoSize(c.data), c.size) << c.data;
}

TEST(BPlusSession, OfferedNames) {
  const std::string file = TestFile(2500, 13);
  TempDir d;
  std::filesystem::create_directory(d / "sub");
  std::filesystem::create_directory(d / "dl");
  {
    // The name the step asked for keeps the step's path.
    Rig s;
    s.job = Download("NOTES.TXT", file);
    s.dir = d.path();
    s.offerDirection = 'D';
    // The host's bare NOTES.TXT matches this offer although the case differs and the offer has a
    // path. The file is written under the offered spelling.
    s.offerName = d / "sub/notes.txt";
    Outcome r = Session(s);
    EXPECT_TRUE(r.ok) << r.transcript;
    EXPECT_EQ(d.Read("sub/notes.txt"), file);
    EXPECT_EQ(r.report.number, 1u);
    EXPECT_EQ(r.report.direction, 'D');
    EXPECT_TRUE(r.report.offered);
    EXPECT_TRUE(r.report.ok);
    EXPECT_EQ(r.report.file, d / "sub/notes.txt");
  }
  {
    // A bare name the step gave lands in the download directory, as the
    // host's bare names do, never in the current directory.
    Rig s;
    s.job = Download("NOTES.TXT", file);
    s.dir = d / "dl";
    s.offerDirection = 'D';
    s.offerName = "notes.txt";
    Outcome r = Session(s);
    EXPECT_TRUE(r.ok) << r.transcript;
    EXPECT_EQ(d.Read("dl/NOTES.TXT"), file);
    EXPECT_TRUE(r.report.offered);
    EXPECT_EQ(r.report.file, d / "dl/NOTES.TXT");
  }
  {
    // A download of another name while one is offered is refused.
    Rig s;
    s.job = Download("OTHER.TXT", file);
    s.dir = d.path();
    s.offerDirection = 'D';
    s.offerName = "NOTES.TXT";
    Outcome r = Session(s);
    EXPECT_EQ(r.hostFailure, "CCannot create file");
    EXPECT_FALSE(std::filesystem::exists(d / "OTHER.TXT"));
    // The offer was for NOTES.TXT, so the refused request for OTHER.TXT must not be reported as
    // the offered one.
    EXPECT_FALSE(r.report.offered);
    EXPECT_FALSE(r.report.ok);
  }
}

// A file is sent only when it was offered for upload under the name the host asks for. The refused
// cases give the host the same text, whether the file is missing or was not offered.
TEST(BPlusSession, Uploads) {
  TempDir d;
  const std::string file = TestFile(7000, 17);
  d.Write("REPLY.TXT", file);
  // An empty file is a successful upload with nothing received, which the failure text and ok keep
  // apart from a refusal.
  d.Write("EMPTY.TXT", "");
  struct Case {
    const char* name;
    const char* hostName;
    char offerDirection;
    std::string offer;
    bool ok;
    std::string failure;
    std::string received;
  } cases[] = {
      {"offered", "REPLY.TXT", 'U', d / "REPLY.TXT", true, "", file},
      {"empty file", "EMPTY.TXT", 'U', d / "EMPTY.TXT", true, "", ""},
      {"offered but missing", "GONE.TXT", 'U', d / "GONE.TXT", false, "MFile not found", ""},
      {"not offered", "REPLY.TXT", 0, "", false, "MFile not found", ""},
      {"offered for download", "REPLY.TXT", 'D', d / "REPLY.TXT", false, "MFile not found", ""},
      {"another name offered", "REPLY.TXT", 'U', d / "EMPTY.TXT", false, "MFile not found", ""},
  };
  for (const Case& c : cases) {
    Rig s;
    s.job.direction = BpJob::Direction::Upload;
    s.job.fileName = c.hostName;
    s.offerDirection = c.offerDirection;
    s.offerName = c.offer;
    Outcome r = Session(s);
    // A refused request still counts as carried out, so ran is true in each case and only ok tells
    // them apart.
    EXPECT_TRUE(r.ran) << c.name;
    EXPECT_EQ(r.ok, c.ok) << c.name << r.transcript;
    EXPECT_EQ(r.hostOk, c.ok) << c.name;
    EXPECT_EQ(r.hostFailure, c.failure) << c.name;
    EXPECT_EQ(r.hostReceived, c.received) << c.name;
    if (!c.ok) {
      EXPECT_NE(r.status, 0) << c.name;
    }
  }
}

}  // namespace
}  // namespace kv::bplus
