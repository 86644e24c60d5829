/*
 * Reads the optional list of pictures and loads each named file whole into memory, so later
 * lookups need no disk. Run decides whether there is anything to read, and the base class's Walk
 * then leads to Line for the entries. Each valid entry is added to the caller's vector, which
 * FindPicture searches by name.
 */
#include "tools/hostsim/picture_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/hostsim/fixture.h"
#include "tools/hostsim/text.h"

namespace kv::hostsim {

namespace {

class PictureParser : public FixtureParser {
 public:
  // The folder gets a closing slash unless it is empty or has one, so Line can simply join the
  // names: "fix" and "a.gif" give "fix/a.gif".
  PictureParser(const std::string& path, const std::string& dir, std::vector<PictureSpec>& pictures,
                std::string& error)
      : FixtureParser(path, error), dir_(dir.empty() || dir.back() == '/' ? dir : dir + "/"), pictures_(pictures) {}

  bool Run() {
    std::error_code ec;
    // No file means no pictures, which is a success and leaves the vector as it was.
    if (!std::filesystem::exists(path_, ec)) return true;
    // Unlike the other optional files, one that is there but cannot be
    // opened is refused here rather than read as empty.
    if (!std::ifstream(path_, std::ios::binary)) {
      error_ = path_ + ": cannot be read";
      return false;
    }
    return Walk();
  }

 private:
  bool Line(const std::string& t) override {
    std::istringstream in(t);
    std::string word, name, file, form;
    in >> word;
    // Name and file are split at white space, so neither can contain a blank.
    if (word != "picture" || !(in >> name >> file)) return Fail("expected \"picture NAME FILE [raw|silent]\"");
    PictureSpec p;
    // Stored in upper case, because FindPicture compares with an upper-case name.
    p.name = Upper(name);
    if (in >> form) {
      if (form == "raw") p.form = PictureSpec::Form::Raw;
      else if (form == "silent") p.form = PictureSpec::Form::Silent;
      else return Fail("unknown form \"" + form + "\" (raw or silent)");
    }
    switch (ReadFixtureFile(dir_ + file, p.data)) {
      case FixtureFileRead::Read: break;
      case FixtureFileRead::TooLarge: return Fail("the picture file " + file + " is larger than 1 MB");
      case FixtureFileRead::Unreadable: return Fail("the picture file " + file + " cannot be read");
    }
    // Added only once the form and the file have proved good. A repeated name is added again, but
    // the search returns the first.
    pictures_.push_back(std::move(p));
    return true;
  }

  const std::string dir_;
  std::vector<PictureSpec>& pictures_;
};

}  // namespace

bool LoadPictureFixture(const std::string& path, const std::string& dir, std::vector<PictureSpec>& pictures,
                        std::string& error) {
  return PictureParser(path, dir, pictures, error).Run();
}

// Ignores case, and gives null when nothing matches. The pointer leads into the vector and is
// valid only until that changes.
const PictureSpec* FindPicture(const std::vector<PictureSpec>& pictures, const std::string& name) {
  const std::string u = Upper(name);
  for (const PictureSpec& p : pictures)
    if (p.name == u) return &p;
  return nullptr;
}

}  // namespace kv::hostsim
