/*
 * Turns fixture text into the Dump that decoded pictures are compared with: the first word of each
 * line says how the rest is read, and images build up in file order.
 */
#include "gif/recording_sink.h"

#include <sstream>

#include "testutil/files.h"

namespace kv::giftest {

namespace {

// Takes two digits at a time, so "0aff" gives 10, 255; an odd last digit is dropped.
std::vector<uint8_t> Hex(const std::string& s) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < s.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16)));
  return out;
}

// The caller has already taken the tag, so only colour entries are left; they are joined flat,
// three bytes for each six-digit entry.
std::vector<uint8_t> TableLine(std::istringstream& line) {
  std::vector<uint8_t> out;
  std::string entry;
  while (line >> entry) {
    std::vector<uint8_t> rgb = Hex(entry);
    out.insert(out.end(), rgb.begin(), rgb.end());
  }
  return out;
}

std::string FixturePath(const std::string& name) {
  return testutil::SourcePath("tests/gif/fixtures/" + name);
}

}  // namespace

Dump ReadDump(const std::string& text) {
  Dump d;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string tag;
    words >> tag;
    if (tag == "screen") {
      words >> d.width >> d.height;
    } else if (tag == "global") {
      d.global = TableLine(words);
    } else if (tag == "image") {
      DumpImage im;
      int interlaced = 0, localCount = 0;
      words >> im.info.left >> im.info.top >> im.info.width >> im.info.height >> interlaced >> localCount;
      im.info.interlaced = interlaced != 0;
      im.info.localTable = localCount != 0;
      d.images.push_back(im);
    } else if (tag == "local") {
      // Local tables and rows go to the latest image, so an image line must come before them.
      d.images.back().local = TableLine(words);
    } else if (tag != "end" && !tag.empty()) {
      // A pixel row has no tag: its first word is the row itself.
      d.images.back().rows.push_back(Hex(tag));
    }
  }
  return d;
}

std::vector<uint8_t> FixtureBytes(const std::string& name) {
  std::string s = testutil::ReadFile(FixturePath(name));
  // An empty read fails the test but still returns, with no bytes.
  EXPECT_FALSE(s.empty()) << "no fixture " << name;
  return std::vector<uint8_t>(s.begin(), s.end());
}

std::string FixtureText(const std::string& name) { return testutil::ReadFile(FixturePath(name)); }

}  // namespace kv::giftest
