// The front end's command line and the texts it prints on standard output.

#include "frontend/options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kv {
namespace {

TEST(FrontEndOptions, HelpIsAskedByAQuestionMarkFirstOrAfterTheSwitchCharacter) {
  struct Case {
    std::vector<std::string> args;
    bool help;
  };
  // The question mark counts as first character or straight after one switch character, in any
  // parameter: "x?" and "//?" fail, while "-?" behind "/1" works. An empty list asks for nothing.
  const Case cases[] = {
      {{"?"}, true},           {{"/?"}, true},          {{"-?"}, true},       {{"?x"}, true},
      {{"/?x"}, true},         {{"/1", "-?"}, true},    {{"/h"}, false},      {{"/H"}, false},
      {{"x?"}, false},         {{"//?"}, false},        {{}, false},          {{"/"}, false},
      // Only the first 40 characters of a parameter count, which still holds its start.
      {{"/?" + std::string(60, 'a')}, true},
  };
  for (const Case& c : cases) {
    std::string name;
    // Joins the parameters only to name the case in a failure.
    for (const auto& a : c.args) name += a + " ";
    EXPECT_EQ(AsksForOptionsHelp(c.args), c.help) << name;
  }
}

TEST(FrontEndOptions, EachLetterSetsItsOptionAndTheRestIsIgnored) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    FrontEndOptions want;
  };
  // Starts from the defaults and lets the caller change single fields, so each row of the table
  // names just what differs.
  auto with = [](auto set) {
    FrontEndOptions o;
    set(o);
    return o;
  };
  // /X needs a pass option beside it, before or after. The adapter is the distance of the
  // upper-case letter from A: C gives 2, z gives 25 and [ gives 26, while 9 lies below A and
  // changes nothing. Without a switch character a parameter is ignored.
  const Case cases[] = {
      {"nothing", {}, {}},
      {"/1", {"/1"}, with([](auto& o) { o.autoFirstPass = true; })},
      {"-2", {"-2"}, with([](auto& o) { o.autoSecondPass = true; })},
      {"/X alone is dropped", {"/X"}, {}},
      {"/x with /1 stays", {"/x", "/1"}, with([](auto& o) { o.exitAfterPass = o.autoFirstPass = true; })},
      {"/X with /2 stays", {"/2", "/X"}, with([](auto& o) { o.exitAfterPass = o.autoSecondPass = true; })},
      {"/s", {"/s"}, with([](auto& o) { o.fullSessionLog = true; })},
      {"/M", {"/M"}, with([](auto& o) { o.monoDisplay = true; })},
      {"/43", {"/43"}, with([](auto& o) { o.extendedLines = true; })},
      {"/50", {"-50"}, with([](auto& o) { o.extendedLines = true; })},
      {"anything after /4", {"/4x"}, with([](auto& o) { o.extendedLines = true; })},
      {"/vc", {"/vc"}, with([](auto& o) { o.videoAdapter = 2; })},
      {"/VA", {"/VA"}, with([](auto& o) { o.videoAdapter = 0; })},
      {"/Vz has no upper bound", {"/Vz"}, with([](auto& o) { o.videoAdapter = 25; })},
      {"/V[", {"/V["}, with([](auto& o) { o.videoAdapter = 26; })},
      {"/V alone", {"/V"}, {}},
      {"/V below A", {"/V9"}, {}},
      {"the later /V wins", {"/VB", "/VD"}, with([](auto& o) { o.videoAdapter = 3; })},
      {"not options", {"1", "X", "/h", "/", "-q", "?"}, {}},
  };
  // Fields are compared one by one, so a failure names the option that went wrong.
  for (const Case& c : cases) {
    const FrontEndOptions got = ParseFrontEndOptions(c.args);
    EXPECT_EQ(got.autoFirstPass, c.want.autoFirstPass) << c.name;
    EXPECT_EQ(got.autoSecondPass, c.want.autoSecondPass) << c.name;
    EXPECT_EQ(got.exitAfterPass, c.want.exitAfterPass) << c.name;
    EXPECT_EQ(got.fullSessionLog, c.want.fullSessionLog) << c.name;
    EXPECT_EQ(got.monoDisplay, c.want.monoDisplay) << c.name;
    EXPECT_EQ(got.extendedLines, c.want.extendedLines) << c.name;
    EXPECT_EQ(got.videoAdapter, c.want.videoAdapter) << c.name;
  }
}

TEST(FrontEndOptions, TheBannerIsCentredInOneColumnLessThanTheScreen) {
  const std::vector<std::string> lines = BannerLines(80);
  ASSERT_EQ(lines.size(), 5u);
  // The border fills 79 columns of an 80-column screen, one short of the full width.
  EXPECT_EQ(lines[0], std::string(79, '\xB0'));
  EXPECT_EQ(lines[4], lines[0]);
  for (size_t i = 1; i <= 3; ++i) {
    // The text runs from the first character that is not blank to the end of the line; what stands
    // before it is the margin.
    const size_t text = lines[i].size() - lines[i].find_first_not_of(' ');
    const size_t margin = lines[i].size() - text;
    // The division rounds down, so an odd blank goes to the right: a text of 20 characters gets a
    // margin of 29, leaving 30 behind it.
    EXPECT_EQ(margin, (79 - text) / 2) << lines[i];
  }
  EXPECT_NE(lines[1].find("Kivra 1.0"), std::string::npos);
  EXPECT_NE(lines[2].find("\"GIF\""), std::string::npos);
}

}  // namespace
}  // namespace kv
