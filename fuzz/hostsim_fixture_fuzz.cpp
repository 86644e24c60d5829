// A fixture folder is a file a test author writes: any bytes in its eight
// files must load or give an error that names the file, never crash or
// hang; a world that loads must then run a dial and a log-on on the test
// clock without overflowing a time.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz/scratch_folder.h"
#include "platform/dos/clock.h"
#include "tools/hostsim/fixture.h"
#include "tools/hostsim/service.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

constexpr const char* kFiles[] = {"service.txt",  "modem.txt",    "networks.txt", "accounts.txt",
                                  "greeting.txt", "whatsnew.txt", "menu.txt",     "faults.txt"};

const std::string& Folder() { return kv::fuzz::ScratchFolder(); }

class NoLine : public kv::hostsim::Line {
 public:
  void Send(const std::string&) override {}
  void SetCarrier(bool) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The input is the eight files in turn, each ended by a NUL byte; files
  // past the input's end are missing.
  std::string rest(reinterpret_cast<const char*>(data), size);
  for (const char* name : kFiles) {
    const std::string path = Folder() + "/" + name;
    std::remove(path.c_str());
    if (rest.empty()) continue;
    size_t end = rest.find('\0');
    std::ofstream(path, std::ios::binary) << rest.substr(0, end);
    rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
  }

  kv::hostsim::Fixture fx;
  std::string error;
  if (!kv::hostsim::LoadFixture(Folder(), fx, error)) {
    Check(error.find(Folder()) != std::string::npos);
    return 0;
  }
  for (const auto& f : fx.faults) Check(f.ms >= 0 && f.ms <= kv::hostsim::kMaxFixtureMs);
  Check(fx.answerDelayMs <= kv::hostsim::kMaxFixtureMs && fx.modem.okDelayMs <= kv::hostsim::kMaxFixtureMs);

  kv::TestClock clock(0);
  kv::SetClock(&clock);
  {
    NoLine line;
    kv::hostsim::Transcript transcript;
    kv::hostsim::Service service(fx, line, transcript);
    service.Start();
    std::string number = fx.modem.dials.empty() ? "5551234" : fx.modem.dials.begin()->first;
    const std::string account = fx.accounts.empty() ? "1,1" : fx.accounts.front().userId;
    const std::string password = fx.accounts.empty() ? "x" : fx.accounts.front().password;
    const std::string said[] = {"ATZ\r", "ATDT" + number + "\r", "\r", fx.netA.host + "\r", account + "/INT\r",
                                password + "\r", "OFF\r"};
    for (const std::string& s : said) {
      service.Input(s);
      for (int turns = 0; turns < 50; ++turns) {
        service.Poll();
        int64_t due = service.NextDueMs();
        if (due == INT64_MAX) break;
        clock.Set(std::max(clock.NowMs(), due));
      }
    }
    // Every record at a moment the clock reached, in order: no time ran
    // past what it can count or back before the start.
    transcript.Flush();
    int64_t last = 0;
    for (const auto& r : transcript.Records()) {
      Check(r.ms >= last && r.ms <= clock.NowMs());
      last = r.ms;
    }
  }
  kv::SetClock(nullptr);
  return 0;
}
