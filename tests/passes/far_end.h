#pragma once
// A scripted far end on the session rig, for the steps whose service
// dialogue the simulated service does not speak (or not yet).

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "session/rig.h"

namespace kv::test {

// Echoes every byte (CR as CR LF) and answers whole lines from its script,
// in order, 200 ms after their CR. A line it does not expect gets no answer.
class FarEnd {
 public:
  explicit FarEnd(SessionRig& rig) : rig_(rig) {
    rig.OnHostReceive([this](const std::string& data) { Receive(data); });
  }
  void On(std::string line, std::string reply) { script_.emplace_back(std::move(line), std::move(reply)); }

  std::vector<std::string> lines;       // every line received
  std::vector<std::string> unexpected;  // those the script did not hold

 private:
  void Receive(const std::string& data) {
    pending_ += data;
    if (busy_) return;  // a nested call from inside an answer: taken in order below
    busy_ = true;
    while (!pending_.empty()) {
      char c = pending_.front();
      pending_.erase(0, 1);
      rig_.host().Write(c == '\r' ? std::string("\r\n") : std::string(1, c));
      if (c != '\r') {
        line_ += c;
        continue;
      }
      lines.push_back(line_);
      if (!script_.empty() && script_.front().first == line_) {
        rig_.HostSendsAt(rig_.Now() + 200, script_.front().second);
        script_.pop_front();
      } else {
        unexpected.push_back(line_);
      }
      line_.clear();
    }
    busy_ = false;
  }

  SessionRig& rig_;
  std::deque<std::pair<std::string, std::string>> script_;
  std::string pending_, line_;
  bool busy_ = false;
};

}  // namespace kv::test
