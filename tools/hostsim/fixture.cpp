/*
 * Turns a folder of text files into a filled Fixture. LoadFixture() checks the folder, then runs
 * one loader after another; the loaders here pass their lines through ForEachLine() and a Parser,
 * which puts the path and line number into any error. For these loaders a missing file leaves the
 * defaults set by the constructor, while a malformed one ends the load at its first fault.
 * Settings go straight into the caller's Fixture as they are read, so after a failure it may be
 * partly filled.
 */
#include "tools/hostsim/fixture.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/hostsim/text.h"

namespace kv::hostsim {

namespace {

// A folder must hold at least one of these to count as a fixture; the error for an empty folder
// prints the same list.
constexpr const char* kFixtureFiles[] = {"service.txt",  "modem.txt",    "networks.txt", "accounts.txt",
                                         "greeting.txt", "whatsnew.txt", "menu.txt",     "faults.txt",
                                         "forums.txt",   "libraries.txt", "mail.txt",   "script.txt",
                                         "messages.txt", "services.txt", "pictures.txt"};

// Splits at whitespace and collapses runs of it, so no word is empty. Quotes mean nothing here: a
// quoted text with a space becomes two words.
std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// Reads a text file into lines, accepting CR LF, LF and bare CR.
bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
  // Binary mode keeps the CR bytes on platforms that would translate them, since the line ends are
  // sorted out below.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string cur;
  for (size_t i = 0; i < all.size(); ++i) {
    char c = all[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
      // Swallows the LF of a CR LF pair, so "a\r\nb" gives two lines and not three with an empty
      // one between. A lone CR or LF still ends its line.
      if (c == '\r' && i + 1 < all.size() && all[i + 1] == '\n') ++i;
    } else {
      cur += c;
    }
  }
  // A last line without a line end still counts, while a file that ends in one gets no extra empty
  // line.
  if (!cur.empty()) lines.push_back(cur);
  return true;
}

// A text file as the service sends it: every line ended by CR LF.
bool ReadText(const std::string& path, std::string& text) {
  std::vector<std::string> lines;
  // Returns before text is cleared, so a file that cannot be opened leaves the caller's default
  // text as it was.
  if (!ReadLines(path, lines)) return false;
  text.clear();
  for (const auto& l : lines) text += l + "\r\n";
  return true;
}

// Counts: digits alone, within what an int holds.
bool ParseInt(const std::string& s, int64_t& v) { return ParseDecimal(s, INT32_MAX, v); }
// Times in milliseconds: digits alone, a day at most, so that no sum of
// them can run past what the clock counts.
bool ParseMs(const std::string& s, int64_t& v) { return ParseDecimal(s, kMaxFixtureMs, v); }
// Built from the constant ParseMs() checks against, so the message cannot drift from the limit.
const std::string kMsWords = "milliseconds from 0 to " + std::to_string(kMaxFixtureMs) + " (a day)";

// A fraction from 0 to 1 written as digits with an optional decimal point.
bool ParseFraction(const std::string& s, double& v) {
  size_t dot = s.find('.');
  // With no dot, dot is npos and substr takes the whole text, leaving part empty. "0.25" gives "0"
  // and "25".
  std::string whole = s.substr(0, dot), part = dot == std::string::npos ? "" : s.substr(dot + 1);
  auto digits = [](const std::string& d) {
    return std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  // Refuses ".5" and "1." as well as signs and exponents, which std::stod would otherwise accept.
  if (whole.empty() || !digits(whole) || !digits(part) || (dot != std::string::npos && part.empty())) return false;
  // One digit before the point and at most nine after it keep std::stod well within range, so it
  // cannot throw. "2.5" gets past this and fails on the final comparison with 1.
  if (whole.size() > 1 || part.size() > 9) return false;
  v = std::stod(s);
  return v <= 1;
}

// Splits "key = value"; false when there is no "=".
bool SplitKeyValue(const std::string& line, std::string& key, std::string& raw) {
  // Only the first "=" splits, so a value may itself contain "=".
  size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  key = TrimSpace(line.substr(0, eq));
  // Left untrimmed and undecoded, because ParseValue() has to see the quotes to know whether outer
  // spaces and escapes count.
  raw = line.substr(eq + 1);
  return !key.empty();
}

// The frame of the settings files read here: each line goes to `each(line,
// parser)`, which returns false on the first fault.
class Parser : public FixtureParser {
 public:
  using Each = std::function<bool(const std::string&, Parser&)>;
  Parser(const std::string& path, std::string& error, Each each) : FixtureParser(path, error), each_(std::move(each)) {}

  using FixtureParser::Fail;
  using FixtureParser::Setting;
  using FixtureParser::Walk;

 private:
  // Walk() calls this for each line that is neither blank nor a comment. Passing the parser along
  // lets the callback report through Fail() with the current line number.
  bool Line(const std::string& text) override { return each_(text, *this); }

  Each each_;
};

// False with a message when the file is there but is no file we can read.
bool Readable(const std::string& path, std::string& error) {
  std::error_code ec;
  // A missing file passes, since it only means that the defaults stay; callers that need to know
  // ask again.
  if (!std::filesystem::exists(path, ec)) return true;
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = path + ": not a file";
    return false;
  }
  // file_size() returns the largest uintmax_t on an error, so a size that cannot be had is refused
  // here too.
  if (std::filesystem::file_size(path, ec) > kMaxFixtureBytes) {
    error = path + ": more than " + std::to_string(kMaxFixtureBytes) + " bytes, larger than a fixture file may be";
    return false;
  }
  // Opens the file just to see whether that works; the temporary stream closes at once.
  if (!std::ifstream(path, std::ios::binary)) {
    error = path + ": cannot be read";
    return false;
  }
  return true;
}

// A file that is not there leaves the defaults; `opened` runs when it is
// there, before its first line.
bool ForEachLine(const std::string& path, std::string& error, const std::function<void()>& opened,
                 const Parser::Each& each) {
  if (!Readable(path, error)) return false;
  std::error_code ec;
  // Readable() also returns true for a missing file, so existence is asked again; otherwise opened
  // would run, and LoadAccounts() would clear the built-in accounts for nothing.
  if (!std::filesystem::exists(path, ec)) return true;
  opened();
  return Parser(path, error, each).Walk();
}

bool ForEachLine(const std::string& path, std::string& error, const Parser::Each& each) {
  return ForEachLine(path, error, [] {}, each);
}

// Reads a dial outcome from word `from` to the end. A NETWORK= word may stand anywhere and is
// taken out; the rest are joined by single spaces into the result. "CONNECT 2400 network=b" gives
// the result "CONNECT 2400" on network B. A line with only a network fails, as the empty result
// matches no known outcome.
bool ParseOutcomeWords(const std::vector<std::string>& w, size_t from, DialOutcome& o, Parser& p) {
  std::string result;
  for (size_t i = from; i < w.size(); ++i) {
    std::string u = Upper(w[i]);
    if (u.rfind("NETWORK=", 0) == 0) {
      std::string n = u.substr(8);
      if (n == "A") o.network = NetworkKind::A;
      else if (n == "B") o.network = NetworkKind::B;
      else if (n == "DIRECT") o.network = NetworkKind::Direct;
      else return p.Fail("unknown network \"" + w[i].substr(8) + "\"");
      continue;
    }
    if (!result.empty()) result += ' ';
    result += w[i];
  }
  std::string u = Upper(result);
  static const char* kKnown[] = {"BUSY", "NO CARRIER", "NO DIALTONE", "NO ANSWER", "ERROR", "SILENCE"};
  // The space in "CONNECT " matters: "CONNECT 2400" passes with its free text, "CONNECTED" does
  // not.
  bool ok = u == "CONNECT" || u.rfind("CONNECT ", 0) == 0;
  for (const char* k : kKnown) ok = ok || u == k;
  if (!ok) return p.Fail("unknown dial outcome \"" + result + "\"");
  // SILENCE is stored in capitals whatever its spelling in the file, so it can be compared
  // directly. Other results keep the case they were written in.
  o.result = u == "SILENCE" ? "SILENCE" : result;
  return true;
}

// Keys must match exactly, in lower case, and a key given twice keeps its last value. An unknown
// key is an error, so a misspelt setting does not pass unnoticed.
bool LoadService(const std::string& path, Fixture& fx, std::string& error) {
  return ForEachLine(path, error, [&](const std::string& l, Parser& p) {
    std::string key, value;
    if (!p.Setting(l, "expected key = value", key, value)) return false;
    int64_t n = 0;
    if (key == "system") {
      fx.systemName = value;
    } else if (key == "prompt_char") {
      std::string u = Upper(value);
      // BEL and NONE are matched in any case. An empty value is refused, so having no prompt
      // character must be asked for with NONE. A quoted escape such as "\x07" counts as one
      // character, since the value is already decoded.
      if (u == "BEL") fx.promptChar = "\a";
      else if (u == "NONE") fx.promptChar.clear();
      else if (value.size() == 1) fx.promptChar = value;
      else return p.Fail("prompt_char is BEL, NONE or one character");
    } else if (key == "answer_delay_ms") {
      if (!ParseMs(value, n)) return p.Fail("answer_delay_ms is " + kMsWords);
      fx.answerDelayMs = n;
    } else if (key == "pace") {
      // paceCps holds three cases in one int: -1 for the line's own speed, 0 for no pacing, and a
      // positive number for a fixed rate. A written 0 is refused, so "off" is the one way to get
      // it.
      if (value == "line") fx.paceCps = -1;
      else if (value == "off") fx.paceCps = 0;
      else if (ParseInt(value, n) && n > 0) fx.paceCps = static_cast<int>(n);
      else return p.Fail("pace is line, off or characters per second");
    } else if (key == "timezone") {
      fx.timeZone = value;
    } else if (key == "max_logon_tries") {
      if (!ParseInt(value, n) || n < 1) return p.Fail("expected a number from 1");
      fx.maxLogonTries = static_cast<int>(n);
    } else if (key == "goodbye") {
      fx.goodbye = value;
    } else if (key == "line") {
      if (value == "modem") fx.directLine = false;
      else if (value == "direct") fx.directLine = true;
      else return p.Fail("line is modem or direct");
    } else {
      return p.Fail("unknown setting \"" + key + "\"");
    }
    return true;
  });
}

bool LoadModem(const std::string& path, Fixture& fx, std::string& error) {
  return ForEachLine(path, error, [&](const std::string& l, Parser& p) {
    std::vector<std::string> w = Words(l);
    // w[0] exists because blank lines are skipped before the callback runs.
    if (Upper(w[0]) == "DIAL") {
      if (w.size() < 4) return p.Fail("expected: dial NUMBER DELAY_MS OUTCOME");
      DialOutcome o;
      if (!ParseMs(w[2], o.delayMs)) return p.Fail("a dial's delay is " + kMsWords);
      if (!ParseOutcomeWords(w, 3, o, p)) return false;
      // Outcomes are appended, so several dial lines for one number make a list in file order.
      // Those for "*" are kept apart from the numbered ones.
      if (w[1] == "*") fx.modem.anyNumber.push_back(o);
      else {
        // The map is keyed by the bare number: "555-0100" and "5550100" share one list, and a
        // lookup has to normalise the dialled number the same way.
        std::string num = NormaliseNumber(w[1]);
        if (num.empty()) return p.Fail("no digits in the number");
        fx.modem.dials[num].push_back(o);
      }
      return true;
    }
    std::string key, value;
    if (!p.Setting(l, "expected key = value or a dial line", key, value)) return false;
    int64_t n = 0;
    // ParseMs() is part of the condition, so a known delay key with a bad value drops through to
    // the later branch that names the allowed range.
    if (key == "profile") fx.modem.profile = value;
    else if (key == "ok_delay_ms" && ParseMs(value, n)) fx.modem.okDelayMs = n;
    else if (key == "reset_delay_ms" && ParseMs(value, n)) fx.modem.resetDelayMs = n;
    else if (key == "ok_delay_ms" || key == "reset_delay_ms") return p.Fail(key + " is " + kMsWords);
    else return p.Fail("unknown or malformed setting \"" + key + "\"");
    return true;
  });
}

bool LoadNetworks(const std::string& path, Fixture& fx, std::string& error) {
  // The section being filled, kept across lines by the by-reference capture. It stays null until
  // the first header, and naming a section again goes back to the same settings.
  NetworkSettings* net = nullptr;
  return ForEachLine(path, error, [&](const std::string& l, Parser& p) {
    std::string t = TrimSpace(l);
    // front() is valid because blank lines do not get this far. The whole trimmed line must be the
    // header, so text after the bracket makes it unknown.
    if (t.front() == '[') {
      std::string name = Upper(t);
      if (name == "[A]") net = &fx.netA;
      else if (name == "[B]") net = &fx.netB;
      else return p.Fail("unknown network section " + t);
      return true;
    }
    if (!net) return p.Fail("a setting before the first [A] or [B]");
    std::string key, value;
    if (!p.Setting(l, "expected key = value", key, value)) return false;
    int64_t n = 0;
    if (key == "host") net->host = value;
    else if (key == "prompt") net->prompt = value;
    else if (key == "banner") net->banner = value;
    else if (key == "ident") net->ident = value;
    else if (key == "connected") net->connected = value;
    else if (key == "unknown_host") net->unknownHost = value;
    else if (key == "bye") net->bye = value;
    else if (key == "banner_delay_ms" && ParseMs(value, n)) net->bannerDelayMs = n;
    else if (key == "prompt_delay_ms" && ParseMs(value, n)) net->promptDelayMs = n;
    else if (key == "banner_delay_ms" || key == "prompt_delay_ms") return p.Fail(key + " is " + kMsWords);
    else if (key == "ending") {
      if (value == "host") net->ending = Ending::HostPrompt;
      else if (value == "hangup") net->ending = Ending::Hangup;
      else if (value == "eot") net->ending = Ending::Eot;
      else return p.Fail("ending is host, hangup or eot");
    } else {
      return p.Fail("unknown or malformed setting \"" + key + "\"");
    }
    return true;
  });
}

// One account per line, with flags in any case after the password. Being split at whitespace,
// neither the user ID nor the password can contain a space.
bool LoadAccounts(const std::string& path, Fixture& fx, std::string& error) {
  // An accounts file replaces the built-in accounts, even when it lists none.
  auto opened = [&] { fx.accounts.clear(); };
  return ForEachLine(path, error, opened, [&](const std::string& l, Parser& p) {
    std::vector<std::string> w = Words(l);
    if (w.size() < 2) return p.Fail("expected: USERID PASSWORD [mail] [brief] [ok]");
    Account a;
    a.userId = w[0];
    a.password = w[1];
    for (size_t i = 2; i < w.size(); ++i) {
      // Flags apply from left to right, so "brief full" ends with the full log-on.
      std::string f = Upper(w[i]);
      if (f == "MAIL") a.mailWaiting = true;
      else if (f == "BRIEF") a.briefLogon = true;
      else if (f == "FULL") a.briefLogon = false;
      else if (f == "OK") a.okPrompt = true;
      else return p.Fail("unknown account flag \"" + w[i] + "\"");
    }
    fx.accounts.push_back(a);
    return true;
  });
}

// Noise and bit7 lines set one value each for the whole fixture, the later line winning, while
// stall, drop and delay lines each add a Fault in file order.
bool LoadFaults(const std::string& path, Fixture& fx, std::string& error) {
  return ForEachLine(path, error, [&](const std::string& l, Parser& p) {
    std::vector<std::string> w = Words(l);
    std::string kind = Upper(w[0]);
    if (kind == "NOISE") {
      if (w.size() < 2) return p.Fail("expected: noise RATE [seed=N]");
      double rate = 0;
      if (!ParseFraction(w[1], rate)) return p.Fail("noise rate is a fraction from 0 to 1");
      // Scales the fraction to whole parts per million; the added half rounds to the nearest, so
      // 0.0025 gives 2500 even if the product falls a hair short.
      fx.noisePerMillion = static_cast<int>(rate * 1e6 + 0.5);
      for (size_t i = 2; i < w.size(); ++i) {
        int64_t n = 0;
        // The prefix is matched in lower case only, and the seed may use the full range of 32
        // bits.
        if (w[i].rfind("seed=", 0) == 0 && ParseDecimal(w[i].substr(5), UINT32_MAX, n))
          fx.noiseSeed = static_cast<uint32_t>(n);
        else return p.Fail("unknown noise option \"" + w[i] + "\"");
      }
      return true;
    }
    if (kind == "BIT7") {
      // A bare "bit7" means all.
      std::string mode = w.size() > 1 ? Upper(w[1]) : "ALL";
      if (mode == "ALL") fx.bit7 = Fixture::Bit7::All;
      else if (mode == "EVEN") fx.bit7 = Fixture::Bit7::Even;
      else return p.Fail("bit7 is all or even");
      return true;
    }
    Fault f;
    // Index of the first option word: after the kind and the point, or after the milliseconds too
    // for a delay.
    size_t next = 2;
    if (kind == "STALL") f.kind = Fault::Stall;
    else if (kind == "DROP") f.kind = Fault::Drop;
    else if (kind == "DELAY") {
      f.kind = Fault::Delay;
      if (w.size() < 3) return p.Fail("expected: delay POINT MS");
      if (!ParseMs(w[2], f.ms)) return p.Fail("a delay is " + kMsWords);
      next = 3;
    } else {
      return p.Fail("unknown fault \"" + w[0] + "\"");
    }
    // Reached with a single word only by stall and drop; delay has already required three.
    if (w.size() < 2) return p.Fail("a fault needs a point");
    f.point = w[1];
    if (f.point == "*" && f.kind != Fault::Delay) return p.Fail("only delay applies to every point");
    // n= fits every kind, for= only a stall and after= only a drop. "drop logon after=500 n=2"
    // gives ms 500 and occurrence 2. An option that fits its kind but has a bad time gets the
    // message about the range; a bad count such as "n=0" is reported as an unknown option.
    for (size_t i = next; i < w.size(); ++i) {
      int64_t n = 0;
      std::string o = w[i];
      if (o.rfind("n=", 0) == 0 && ParseInt(o.substr(2), n) && n >= 1) f.occurrence = static_cast<int>(n);
      else if (o.rfind("for=", 0) == 0 && f.kind == Fault::Stall && ParseMs(o.substr(4), n)) f.ms = n;
      else if (o.rfind("after=", 0) == 0 && f.kind == Fault::Drop && ParseMs(o.substr(6), n)) f.ms = n;
      else if ((o.rfind("for=", 0) == 0 && f.kind == Fault::Stall) || (o.rfind("after=", 0) == 0 && f.kind == Fault::Drop))
        return p.Fail(o.substr(0, o.find('=')) + " is " + kMsWords);
      else return p.Fail("unknown fault option \"" + o + "\"");
    }
    fx.faults.push_back(f);
    return true;
  });
}

void WarnAbout(const std::string& name, const std::string& text, const char* what,
               std::vector<std::string>* warnings) {
  // The search is case-sensitive and finds the text anywhere, so "BOOK" also warns about "OK". A
  // null list turns the warnings off.
  if (warnings && text.find(what) != std::string::npos)
    warnings->push_back(name + " contains \"" + what + "\", which a client takes for a prompt");
}

}  // namespace

const char* NetworkName(NetworkKind kind) {
  switch (kind) {
    case NetworkKind::A: return "A";
    case NetworkKind::B: return "B";
    case NetworkKind::Direct: return "direct";
  }
  // Reached only by a value outside the enum.
  return "?";
}

// The defaults a load starts from; the files overwrite only what they name. The names in braces in
// the greeting are stored as plain text and are not filled in here.
Fixture::Fixture() {
  netA.host = "CIS";
  netA.prompt = "\r\nHost Name: ";
  netA.unknownHost = "\r\nHost unknown\r\n";
  netA.ending = Ending::HostPrompt;
  netB.host = "CPS";
  netB.banner = "\r\nplease type your terminal identifier\r\n";
  netB.bannerDelayMs = 4000;
  netB.ident = "A";
  netB.prompt = "\r\n-2110-027-\r\nplease log in: ";
  netB.connected = "\r\nhost is online\r\n";
  netB.unknownHost = "\r\nhost not available\r\n";
  netB.bye = "\r\ncall cleared\r\n";
  netB.ending = Ending::Eot;
  greeting = "CompuServe Information Service\r\n{TIME} {TZ} {DAY} {DATE}\r\n";
}

// The match is exact, case included, and the first of two accounts with the same ID wins. The
// pointer leads into the accounts vector, so it is good only until that vector changes.
const Account* Fixture::FindAccount(const std::string& userId) const {
  for (const auto& a : accounts)
    if (a.userId == userId) return &a;
  return nullptr;
}

std::string NormaliseNumber(const std::string& number) {
  std::string out;
  for (char c : number) {
    // The cast is needed because isdigit() is undefined for a negative char. Everything but
    // digits, * and # is dropped, so a text without them comes back empty.
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '*' || c == '#') out += c;
  }
  return out;
}

bool ReadFixtureLines(const std::string& path, std::vector<std::string>& lines) { return ReadLines(path, lines); }

// Checks the size before reading, so a huge file is not pulled into memory. When the size is too
// large or cannot be had, bytes keeps its old content.
FixtureFileRead ReadFixtureFile(const std::string& path, std::string& bytes) {
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return FixtureFileRead::Unreadable;
  if (size > kMaxFixtureBytes) return FixtureFileRead::TooLarge;
  std::ifstream in(path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A failed open sets failbit without eofbit, which is the case this reports as unreadable.
  return !in && !in.eof() ? FixtureFileRead::Unreadable : FixtureFileRead::Read;
}

bool ForEachFixtureLine(const std::string& path, const std::function<bool(const std::string&, int)>& take) {
  std::vector<std::string> lines;
  // A file that cannot be opened counts as one without lines, so the result is true and take is
  // not called.
  if (!ReadFixtureLines(path, lines)) return true;
  int number = 0;
  for (const std::string& raw : lines) {
    // Counted before the skip, so blank and comment lines are included and the number matches what
    // an editor shows.
    ++number;
    std::string t = TrimSpace(raw);
    // Only a # at the start of the trimmed line makes a comment; further along it belongs to the
    // text.
    if (t.empty() || t[0] == '#') continue;
    if (!take(t, number)) return false;
  }
  return true;
}

// Text without an opening quote is taken trimmed and literally, backslashes included. Quotes keep
// outer spaces and turn on the escapes. On false, value may hold the part decoded so far.
bool ParseValue(const std::string& raw, std::string& value) {
  std::string t = TrimSpace(raw);
  value.clear();
  if (t.empty() || t[0] != '"') {
    value = t;
    return true;
  }
  // The size check catches a lone quote, which would otherwise serve as both the opening and the
  // closing one.
  if (t.size() < 2 || t.back() != '"') return false;
  const std::string body = t.substr(1, t.size() - 2);
  for (size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    // A quote inside the text has to be escaped, since escaped ones are consumed below and do not
    // get here.
    if (c == '"') return false;
    if (c != '\\') {
      value += c;
      continue;
    }
    // A backslash at the very end has nothing to escape: its closing quote was already cut off
    // with the frame.
    if (++i >= body.size()) return false;
    switch (body[i]) {
      case 'r': value += '\r'; break;
      case 'n': value += '\n'; break;
      case 't': value += '\t'; break;
      case 'a': value += '\a'; break;
      case '\\': value += '\\'; break;
      case '"': value += '"'; break;
      case 'x':
        // Exactly two hex digits are required and no more are taken: \x41B gives "A" and then "B".
        if (i + 2 >= body.size() || !std::isxdigit(static_cast<unsigned char>(body[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(body[i + 2])))
          return false;
        value += static_cast<char>(std::stoi(body.substr(i + 1, 2), nullptr, 16));
        // Leaves i on the second digit; the loop's own step then moves past it.
        i += 2;
        break;
      default: return false;
    }
  }
  return true;
}

bool FixtureParser::Walk() {
  return ForEachFixtureLine(path_, [this](const std::string& t, int number) {
    // Set before Line() runs, so that Fail() names the line at fault.
    line_ = number;
    return Line(t);
  });
}

// Always returns false, so a caller can report and stop in one return statement.
bool FixtureParser::Fail(const std::string& what) {
  error_ = path_ + ":" + std::to_string(line_) + ": " + what;
  return false;
}

// An empty value after the "=" is accepted and comes back as an empty string; an empty key is not.
bool FixtureParser::Setting(const std::string& text, const char* expected, std::string& key, std::string& value) {
  std::string raw;
  if (!SplitKeyValue(text, key, raw)) return Fail(expected);
  if (!ParseValue(raw, value)) return Fail("malformed quoted text");
  return true;
}

// Takes digits only: no sign, no spaces, no empty text. Leading zeros are fine, so "007" gives 7.
// On failure value is left untouched.
bool ParseDecimal(const std::string& text, int64_t max, int64_t& value) {
  if (text.empty() || text.size() > 19) return false;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    // Checked after every digit, so v is at most max before the next multiplication. The limits
    // used in this code fit 32 bits, which leaves v * 10 far inside an int64_t.
    if (v > max) return false;
  }
  value = v;
  return true;
}

bool ParseDecimal(const std::string& text, int max, int& value) {
  int64_t v = 0;
  if (!ParseDecimal(text, static_cast<int64_t>(max), v)) return false;
  // The narrowing loses nothing, since v is already known to be at most max.
  value = static_cast<int>(v);
  return true;
}

bool LoadFixture(const std::string& dir, Fixture& fx, std::string& error, std::vector<std::string>* warnings) {
  // A world that is not there is a mistake, not the defaults.
  std::error_code ec;
  // The test for an empty name also protects dir.back() further down, which needs at least one
  // character.
  if (dir.empty() || !std::filesystem::exists(dir, ec)) {
    error = "the fixture folder " + dir + " does not exist";
    return false;
  }
  if (!std::filesystem::is_directory(dir, ec)) {
    error = dir + " is not a folder";
    return false;
  }
  std::string base = dir.back() == '/' ? dir : dir + "/";
  bool any = false;
  for (const char* name : kFixtureFiles) any = any || std::filesystem::exists(base + name, ec);
  if (!any) {
    std::string names;
    for (const char* name : kFixtureFiles) names += names.empty() ? name : std::string(", ") + name;
    error = "the fixture folder " + dir + " holds none of its files (" + names + ")";
    return false;
  }
  for (const char* text : {"greeting.txt", "whatsnew.txt", "menu.txt", "forums.txt", "libraries.txt", "mail.txt",
                           "script.txt", "messages.txt", "pictures.txt"})
    if (!Readable(base + text, error)) return false;
  // The chain stops at the first loader that fails, and error then holds that loader's message.
  if (!LoadService(base + "service.txt", fx, error) || !LoadModem(base + "modem.txt", fx, error) ||
      !LoadNetworks(base + "networks.txt", fx, error) || !LoadAccounts(base + "accounts.txt", fx, error) ||
      !LoadFaults(base + "faults.txt", fx, error))
    return false;
  // The order counts: the messages are loaded with the forums already filled in, as they are
  // handed fx.forums.
  if (!LoadForumFixture(base + "forums.txt", fx.forums, error, warnings) ||
      !LoadMessageFixture(base + "messages.txt", fx.forums, fx.whatsNewItems, error) ||
      !LoadLibraryFixture(base, fx.libraries, error) ||
      !LoadMailFixture(base + "mail.txt", fx.mail, error) ||
      !LoadStrictScript(base + "script.txt", false, fx.script, error) ||
      !LoadServicesFixture(base + "services.txt", fx.services, error) ||
      !LoadPictureFixture(base + "pictures.txt", base, fx.pictures, error))
    return false;
  // The results are ignored because these files are optional: a missing one keeps the default
  // text. One that is too large or cannot be opened was already refused by Readable() above.
  ReadText(base + "greeting.txt", fx.greeting);
  ReadText(base + "whatsnew.txt", fx.whatsNew);
  ReadText(base + "menu.txt", fx.menu);
  // This and the checks below only warn; the load still succeeds. They look at the text in use, so
  // a default text is checked as well when its file is missing.
  if (fx.greeting.find("CompuServe") == std::string::npos && warnings)
    warnings->push_back("greeting.txt lacks \"CompuServe\", which the brief log-on waits for");
  WarnAbout("greeting.txt", fx.greeting, "!", warnings);
  WarnAbout("greeting.txt", fx.greeting, "OK", warnings);
  WarnAbout("whatsnew.txt", fx.whatsNew, "!", warnings);
  WarnAbout("whatsnew.txt", fx.whatsNew, "OK", warnings);
  return true;
}

}  // namespace kv::hostsim
