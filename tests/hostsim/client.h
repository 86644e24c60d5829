#pragma once
// The navigator's side of the connection dialogue, scripted on the harness
// with its timings: the dialler's modem commands and result loop, the two
// network log-ins, the log-on, the full and brief after-log-on dialogues and
// the log-off with its hang-up.

#include <string>

#include "tests/hostsim/harness.h"

namespace kv::hostsim::testing {

class Client {
 public:
  explicit Client(Harness& h) : h_(h) {}

  // One dial attempt: clear the modem with CR, ATZ, the dial command sent a
  // character every 100 ms, the receive buffer emptied, then the result loop.
  // Returns the result line ("BUSY", "CONNECT 2400", ...), "" on time-out.
  std::string DialAttempt(const std::string& number, int dialWaitS = 60) {
    h_.Send("\r");
    h_.Run(1000);
    h_.Drain();
    h_.SendSlowly("ATZ\r", 100);
    if (h_.WaitFor("OK", 5300)) h_.Run(500);
    h_.Run(1000);
    h_.Drain();
    h_.SendSlowly("ATDT" + number + "\r", 100);
    h_.Run(2000 + 1000);  // the short wait, then a pause
    h_.Drain();
    int r = h_.WaitForOneOf({"BUSY", "NO ", "CONNECT", "ERROR"}, dialWaitS * 1000);
    if (r < 0) {
      h_.Send("\rAT\r");
      return "";
    }
    std::string seen = h_.seen();
    if (h_.WaitFor("\r", 2000)) seen += h_.seen();
    size_t at = seen.rfind(std::vector<std::string>{"BUSY", "NO ", "CONNECT", "ERROR"}[r]);
    std::string result = seen.substr(at);
    if (!result.empty() && result.back() == '\r') result.pop_back();
    if (r == 2) {
      h_.Run(2000);
      h_.Drain();
    } else {
      h_.Run(1000);
      h_.Drain();
    }
    return result;
  }

  // The redial wait.
  void RedialWait() {
    if (h_.carrier()) {
      h_.Dtr(false);
      h_.Run(1000);
      h_.Dtr(true);
    }
    h_.Run(15000);
    h_.Drain();
  }

  bool LoginA(const std::string& host = "CIS") {
    h_.Run(2000);
    h_.Drain();
    h_.Send("\r");
    if (!h_.WaitFor(":", 20000)) return false;
    h_.Send(host + "\r");
    return h_.WaitFor("ID:", 20000);
  }

  bool LoginB(const std::string& host = "CPS") {
    h_.Run(1000);
    h_.Drain();
    h_.WaitForAny(16 * 1000);
    h_.Send("A");
    if (!h_.WaitFor("in:", 10000)) return false;
    h_.Send(host + "\r");
    return h_.WaitFor("ID:", 15000);
  }

  // "@?", the user id and the password, as far as the line feed after it.
  // Returns false when the service keeps refusing the id.
  bool Logon(const std::string& id, const std::string& password, const std::string& form = "/INT") {
    h_.Send("@?\r");
    if (!h_.WaitFor("ID:", 20000)) return false;
    size_t p = h_.seen().find("Present system");
    systemName = p == std::string::npos ? "" : h_.seen().substr(p, h_.seen().find('\r', p) - p);
    for (int i = 0; i < 5; ++i) {
      h_.Send(id + form + "\r");
      int r = h_.WaitForOneOf({"Password:", "% ", "?? "}, 20000);
      if (r == 0) {
        h_.Send(password + "\r");
        return h_.WaitFor("\n", 20000);
      }
      if (r < 0 || !h_.WaitFor("ID:", 20000)) return false;
    }
    return false;
  }

  // The full after-log-on dialogue; returns the last prompt: 2 "OK", 3 "!".
  int FullAfterLogon() {
    for (;;) {
      int r = h_.WaitForOneOf({"What's New", "OK", "!", " 1 "}, 60000);
      if (r < 0) return -1;
      if (h_.seen().find("Electronic Mail waiting") != std::string::npos) mailSeen = true;
      if (r == 3) continue;
      if (r == 0) {
        h_.WaitFor("\r", 30000);
        int s = h_.WaitForOneOf({"OK", "!"}, 30000);
        whatsNew = h_.seen();
        return s < 0 ? -1 : s + 2;
      }
      return r + 1;
    }
  }

  // The brief after-log-on dialogue: DLE once "CompuServe" is in, then the
  // three SET commands, each echoed before its prompt is awaited.
  bool BriefAfterLogon() {
    if (!h_.WaitFor("CompuServe", 60000)) return false;
    h_.Run(110);  // the two-tick linger after a match
    h_.Send("\x10");
    int r = h_.WaitForOneOf({"OK", "\n!"}, 60000);
    if (r != 1) return r == 0;
    for (const char* cmd : {"SET BRIEF YES", "SET BLANK YES", "SET PAGED NO"}) {
      h_.Drain();
      h_.Send(std::string(cmd) + "\r");
      if (!h_.WaitFor(std::string(cmd) + "\r", 10000) || !h_.WaitFor("!", 60000)) return false;
    }
    return true;
  }

  // The log-off: OFF, up to 15 s for EOT, "Host" or "NO ", OFF again after
  // "Host", DTR dropped for a second, then "+++" and ATH0 while the carrier
  // is still there.
  void LogOff(bool directLine = false) {
    h_.Run(500);
    if (!h_.carrier()) return;
    h_.Send("OFF\r");
    if (directLine) {
      h_.Send("\x04");
      h_.Run(1000);
      h_.Drain();
      return;
    }
    h_.Drain();
    int r = h_.WaitForOneOf({"\x04", "Host", "NO "}, 15000);
    if (r == 1) {
      h_.Send("OFF\r");
      h_.Run(2000);
    }
    h_.Dtr(false);
    h_.Run(1000);
    h_.Dtr(true);
    h_.Run(100);
    if (h_.carrier()) {
      h_.Run(2000);
      h_.Send("+++");
      h_.Run(2000);
      h_.Drain();
      h_.Send("ATH0\r");
      h_.Run(1000);
      h_.Drain();
    }
  }

  std::string systemName;
  std::string whatsNew;
  bool mailSeen = false;

 private:
  Harness& h_;
};

}  // namespace kv::hostsim::testing
