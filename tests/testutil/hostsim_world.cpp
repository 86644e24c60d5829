/*
 * Builds a small world for the host simulator and writes a fixture out as the directory of text
 * files that describes it. A test takes HostsimWorld, changes what it needs, and passes the result
 * to WriteHostsimWorld, which forms each file's text in memory and hands it to Put. Free text goes
 * through Quoted so that control characters and quotes survive the way back through the reader.
 * The directory must already exist, as nothing here creates it.
 */
#include "testutil/hostsim_world.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tools/hostsim/transcript.h"

namespace kv::testutil {

namespace {

using hostsim::DialOutcome;
using hostsim::Ending;
using hostsim::Fault;
using hostsim::Fixture;
using hostsim::NetworkSettings;

// A value in double quotes, escaped as the transcript writes bytes, which
// the fixture's reader takes back.
std::string Quoted(const std::string& text) { return hostsim::Transcript::Escape(text); }

std::string NetworkWord(hostsim::NetworkKind kind) {
  switch (kind) {
    case hostsim::NetworkKind::A: return "A";
    case hostsim::NetworkKind::B: return "B";
    case hostsim::NetworkKind::Direct: return "direct";
  }
  // Each case returns, so only a value outside them gets here, and it is written as A.
  return "A";
}

// The result may hold blanks and is not quoted, as in "3000 CONNECT 2400 network=A", so the
// network= word after it marks where it ends.
void DialLine(std::ostringstream& out, const std::string& number, const DialOutcome& o) {
  out << "dial " << number << " " << o.delayMs << " " << o.result << " network=" << NetworkWord(o.network) << "\n";
}

// Both networks use the same keys, so the section line is what tells their settings apart.
void Network(std::ostringstream& out, const char* section, const NetworkSettings& n) {
  out << section << "\n";
  out << "host = " << Quoted(n.host) << "\n";
  out << "prompt = " << Quoted(n.prompt) << "\n";
  out << "banner = " << Quoted(n.banner) << "\n";
  out << "banner_delay_ms = " << n.bannerDelayMs << "\n";
  out << "ident = " << Quoted(n.ident) << "\n";
  out << "connected = " << Quoted(n.connected) << "\n";
  out << "unknown_host = " << Quoted(n.unknownHost) << "\n";
  out << "bye = " << Quoted(n.bye) << "\n";
  out << "prompt_delay_ms = " << n.promptDelayMs << "\n";
  // Whatever is neither Hangup nor Eot is written as host.
  out << "ending = " << (n.ending == Ending::Hangup ? "hangup" : n.ending == Ending::Eot ? "eot" : "host") << "\n";
}

void Put(const std::string& dir, const std::string& name, const std::string& text) {
  std::string path = dir + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing flushes the buffer, so a write that fails only then still shows in the stream's state
  // below. The failed expectation marks the test, but the remaining files are still written.
  out.close();
  EXPECT_TRUE(out) << "cannot write " << path;
}

}  // namespace

Fixture HostsimWorld() {
  Fixture fx;
  fx.answerDelayMs = 100;
  fx.paceCps = 0;
  // Assigning replaces the whole list for this number, leaving one outcome, a connection after
  // 3000 ms.
  fx.modem.dials[kWorldNumber] = {{3000, "CONNECT 2400", hostsim::NetworkKind::A}};
  fx.accounts = {{kWorldUserId, kWorldPassword, false, false, false}};
  return fx;
}

void WriteHostsimWorld(const Fixture& fx, const std::string& dir) {
  std::ostringstream service;
  service << "system = " << Quoted(fx.systemName) << "\n";
  // No prompt character and the bell have bare words of their own, NONE and BEL; anything else is
  // quoted.
  service << "prompt_char = " << (fx.promptChar.empty() ? "NONE" : fx.promptChar == "\a" ? "BEL" : Quoted(fx.promptChar))
          << "\n";
  service << "answer_delay_ms = " << fx.answerDelayMs << "\n";
  // The sign selects the form: negative gives line, zero gives off, and a positive pace such as
  // 240 is written as the number.
  service << "pace = " << (fx.paceCps < 0 ? std::string("line") : fx.paceCps == 0 ? "off" : std::to_string(fx.paceCps))
          << "\n";
  service << "timezone = " << Quoted(fx.timeZone) << "\n";
  service << "max_logon_tries = " << fx.maxLogonTries << "\n";
  service << "goodbye = " << Quoted(fx.goodbye) << "\n";
  service << "line = " << (fx.directLine ? "direct" : "modem") << "\n";
  Put(dir, "service.txt", service.str());

  std::ostringstream modem;
  modem << "profile = " << Quoted(fx.modem.profile) << "\n";
  modem << "ok_delay_ms = " << fx.modem.okDelayMs << "\n";
  modem << "reset_delay_ms = " << fx.modem.resetDelayMs << "\n";
  // Each outcome gets its own line in list order, so a number with two outcomes appears twice in a
  // row.
  for (const auto& [number, outcomes] : fx.modem.dials)
    for (const DialOutcome& o : outcomes) DialLine(modem, number, o);
  for (const DialOutcome& o : fx.modem.anyNumber) DialLine(modem, "*", o);
  Put(dir, "modem.txt", modem.str());

  std::ostringstream networks;
  Network(networks, "[A]", fx.netA);
  Network(networks, "[B]", fx.netB);
  Put(dir, "networks.txt", networks.str());

  std::ostringstream accounts;
  for (const hostsim::Account& a : fx.accounts) {
    // A flag adds its word only when set, so an account without flags is just the user id and
    // password.
    accounts << a.userId << " " << a.password << (a.mailWaiting ? " mail" : "") << (a.briefLogon ? " brief" : "")
             << (a.okPrompt ? " ok" : "") << "\n";
  }
  Put(dir, "accounts.txt", accounts.str());

  std::ostringstream faults;
  for (const Fault& f : fx.faults) {
    // The same ms field is written as for=, after= or a bare number, depending on the kind. A
    // stall of 500 ms with occurrence 2 ends in "for=500 n=2", the n= part being added after the
    // switch for all kinds.
    switch (f.kind) {
      case Fault::Stall: faults << "stall " << f.point << " for=" << f.ms; break;
      case Fault::Drop: faults << "drop " << f.point << " after=" << f.ms; break;
      case Fault::Delay: faults << "delay " << f.point << " " << f.ms; break;
    }
    faults << " n=" << f.occurrence << "\n";
  }
  // The rate is written as a fraction: 1500 per million becomes 0.0015. Very small rates come out
  // in exponent form, 50 as 5e-05, so the reader has to accept both.
  if (fx.noisePerMillion > 0) faults << "noise " << fx.noisePerMillion / 1e6 << " seed=" << fx.noiseSeed << "\n";
  if (fx.bit7 != Fixture::Bit7::Off) faults << "bit7 " << (fx.bit7 == Fixture::Bit7::All ? "all" : "even") << "\n";
  // Written even when there are no faults, as an empty file.
  Put(dir, "faults.txt", faults.str());

  Put(dir, "greeting.txt", fx.greeting);
  Put(dir, "whatsnew.txt", fx.whatsNew);
  Put(dir, "menu.txt", fx.menu);

  std::ostringstream mail;
  mail << "mode = " << (fx.mail.menuMode ? "menu" : "command") << "\n";
  // The fixture holds the opposite sense, so unavailable is written as no.
  mail << "available = " << (fx.mail.unavailable ? "no" : "yes") << "\n";
  for (const std::string& u : fx.mail.unknown) mail << "unknown = " << Quoted(u) << "\n";
  for (const hostsim::MailLetter& l : fx.mail.letters) {
    // The recipient in brackets opens a section, and the lines up to the next bracket belong to
    // that letter. The mailbox settings above therefore have to come first.
    mail << "[" << l.to << "]\nkind = " << (l.binary ? "binary" : "text") << "\nfrom = " << Quoted(l.from)
         << "\nsubject = " << Quoted(l.subject) << "\ndate = " << Quoted(l.date) << "\n";
    for (const std::string& line : l.lines) mail << "line = " << Quoted(line) << "\n";
    // Text lines are written for either kind of letter, the data only for a binary one.
    if (l.binary) mail << "data = " << Quoted(l.data) << "\n";
    if (l.downloadRefused) mail << "download = refused\n";
  }
  Put(dir, "mail.txt", mail.str());

  // Without pictures neither an image nor pictures.txt is written. Otherwise each image gets its
  // own file, and its line in the list names that file, with raw or silent added for those two
  // forms.
  if (!fx.pictures.empty()) {
    std::ostringstream pictures;
    for (const hostsim::PictureSpec& p : fx.pictures) {
      const std::string file = p.name + ".gif";
      Put(dir, file, p.data);
      pictures << "picture " << p.name << " " << file
               << (p.form == hostsim::PictureSpec::Form::Raw      ? " raw"
                   : p.form == hostsim::PictureSpec::Form::Silent ? " silent"
                                                                  : "")
               << "\n";
    }
    Put(dir, "pictures.txt", pictures.str());
  }
}

}  // namespace kv::testutil
