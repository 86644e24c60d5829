#pragma once
// The simulated world that hostsim answers from: the modem's dial outcomes,
// the data networks, the accounts and the service's texts. Loaded from a
// folder of small text files (see README.md), or filled in by tests.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/hostsim/forum_fixture.h"
#include "tools/hostsim/library_fixture.h"
#include "tools/hostsim/mail_fixture.h"
#include "tools/hostsim/picture_fixture.h"
#include "tools/hostsim/script_fixture.h"
#include "tools/hostsim/services_fixture.h"

namespace kv::hostsim {

// Which front end answers a call that connected.
enum class NetworkKind { A, B, Direct };

const char* NetworkName(NetworkKind kind);

// One dial attempt's outcome, after its delay.
struct DialOutcome {
  int64_t delayMs = 5000;
  std::string result;  // "BUSY", "NO CARRIER", "CONNECT 2400/ARQ", "SILENCE", ...
  NetworkKind network = NetworkKind::A;
};

struct ModemSettings {
  // AT commands (without "AT") applied over the factory settings at start and by ATZ.
  std::string profile = "E1 V1 Q0 X4 &C1 &D2";
  int64_t okDelayMs = 50;
  int64_t resetDelayMs = 300;
  // Normalised number -> outcomes of the first, second, ... attempt; the last repeats.
  std::map<std::string, std::vector<DialOutcome>> dials;
  // For numbers not listed; empty when such a dial is an error.
  std::vector<DialOutcome> anyNumber;
};

// How a network ends the call after the service's log-off.
enum class Ending { HostPrompt, Hangup, Eot };

struct NetworkSettings {
  std::string host;          // the service's host name on this network
  std::string prompt;        // A: the host-name prompt; B: the log-in prompt after the identifier
  std::string banner;        // B: the terminal identifier request sent after connect
  int64_t bannerDelayMs = 0; // B: time from carrier to the banner
  std::string ident;         // B: the expected terminal identifier
  std::string connected;     // shown when the host was reached, before the service speaks
  std::string unknownHost;   // answer to a host name it does not know (then the prompt again)
  std::string bye;           // shown after the service's goodbye, before the ending
  Ending ending = Ending::HostPrompt;
  int64_t promptDelayMs = 300;
};

struct Account {
  std::string userId;
  std::string password;
  bool mailWaiting = false;
  bool briefLogon = false;  // the profile's log-on style: no What's New, no menu
  bool okPrompt = false;    // command-mode user: the prompt is "OK" until GO TOP
};

// A fault to inject when the world passes a named point.
struct Fault {
  enum Kind { Stall, Drop, Delay } kind = Stall;
  std::string point;   // "*" for every answer (Delay only)
  int occurrence = 1;  // fires the n-th time the point is passed
  int64_t ms = 0;      // Stall: how long (0 = for good); Drop: after how long; Delay: extra delay
};

struct Fixture {
  // service.txt
  std::string systemName = "KVS-01";
  std::string promptChar = "\a";  // follows "!" in the service prompt; may be empty
  int64_t answerDelayMs = 200;
  int paceCps = -1;  // -1: the connect speed / 10; 0: no pacing; else characters per second
  std::string timeZone = "EST";
  int maxLogonTries = 3;
  std::string goodbye =
      "Thank you for using CompuServe\r\nOff at {TIME} {TZ} {DATE}\r\nConnect time = {CONNECT}\r\n";
  bool directLine = false;  // no modem: the terminal is wired straight to the service

  ModemSettings modem;
  NetworkSettings netA;
  NetworkSettings netB;
  std::vector<Account> accounts;

  std::string greeting;  // greeting.txt (CR LF line ends)
  std::string whatsNew;  // whatsnew.txt, empty when none
  std::string menu;      // menu.txt, empty when none

  std::vector<Fault> faults;
  int noisePerMillion = 0;
  uint32_t noiseSeed = 1;
  enum class Bit7 { Off, All, Even } bit7 = Bit7::Off;

  std::vector<ForumSpec> forums;  // forums.txt, with their messages from messages.txt
  std::vector<WhatsNewItem> whatsNewItems;  // messages.txt: the What's New menu (GO CIS:NEW)
  LibraryFixture libraries;       // libraries.txt
  MailSpec mail;                  // mail.txt
  StrictScript script;            // script.txt, or the --script file
  std::vector<GoServiceSpec> services;  // services.txt
  std::vector<PictureSpec> pictures;  // pictures.txt

  Fixture();  // the built-in defaults (network texts, greeting)

  const Account* FindAccount(const std::string& userId) const;
  const NetworkSettings& Network(NetworkKind kind) const { return kind == NetworkKind::B ? netB : netA; }
};

// The longest time a fixture names (a day, in milliseconds) and the largest
// fixture file read (1 MB).
inline constexpr int64_t kMaxFixtureMs = 86400000;
inline constexpr uintmax_t kMaxFixtureBytes = 1 << 20;

// Reads a data file a fixture names (a picture, a library file's bytes)
// whole; the caller words what went wrong.
enum class FixtureFileRead { Read, TooLarge, Unreadable };
FixtureFileRead ReadFixtureFile(const std::string& path, std::string& bytes);

// Reduces a dialled or listed number to the characters that select a line.
std::string NormaliseNumber(const std::string& number);

// Loads DIR/service.txt, modem.txt, networks.txt, accounts.txt, greeting.txt,
// whatsnew.txt, menu.txt, faults.txt, forums.txt, libraries.txt, mail.txt,
// script.txt, services.txt and pictures.txt (each optional) over the defaults.
// False with a message naming file and line on the first malformed line,
// and when DIR is not a folder or holds none of these files.
// Warnings collect texts that will confuse a client (a "!" in the greeting).
bool LoadFixture(const std::string& dir, Fixture& fixture, std::string& error,
                 std::vector<std::string>* warnings = nullptr);

// The lines of a fixture file (CR LF, LF or CR ends a line); false when
// it cannot be read.
bool ReadFixtureLines(const std::string& path, std::vector<std::string>& lines);
// Hands take each line of a fixture file, trimmed, with its number; blank
// lines and "#" comments are skipped. False as soon as take says false; a
// missing file has no lines.
bool ForEachFixtureLine(const std::string& path, const std::function<bool(const std::string& text, int number)>& take);

// The frame of a fixture file's line-by-line parser: Walk hands Line each
// line as ForEachFixtureLine does, and Fail names the file and the line.
class FixtureParser {
 public:
  virtual ~FixtureParser() = default;

 protected:
  FixtureParser(std::string path, std::string& error) : path_(std::move(path)), error_(error) {}
  bool Walk();
  virtual bool Line(const std::string& text) = 0;
  bool Fail(const std::string& what);
  // A "key = value" line with its value unquoted; `expected` names what the
  // line should have been when it has no "=".
  bool Setting(const std::string& text, const char* expected, std::string& key, std::string& value);

  const std::string path_;
  std::string& error_;
  int line_ = 0;
};

// A number written with decimal digits alone (no sign, no blanks), at most
// max. False for anything else.
bool ParseDecimal(const std::string& text, int64_t max, int64_t& value);
bool ParseDecimal(const std::string& text, int max, int& value);

// Parses one value: a double-quoted text with escapes (\r \n \t \a \\ \" \xHH)
// or a bare text trimmed of blanks. False when a quoted text is malformed.
bool ParseValue(const std::string& raw, std::string& value);

}  // namespace kv::hostsim
