#include "tools/hostsim/picture_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/hostsim/fixture.h"
#include "tools/hostsim/text.h"

namespace kv::hostsim {

bool LoadPictureFixture(const std::string& path, const std::string& dir, std::vector<PictureSpec>& pictures,
                        std::string& error) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return true;
  std::vector<std::string> lines;
  if (!ReadFixtureLines(path, lines)) {
    error = path + ": cannot be read";
    return false;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string where = path + ":" + std::to_string(i + 1) + ": ";
    std::istringstream in(lines[i]);
    std::string word, name, file, form;
    if (!(in >> word) || word[0] == '#') continue;
    if (word != "picture" || !(in >> name >> file)) {
      error = where + "expected \"picture NAME FILE [raw|silent]\"";
      return false;
    }
    PictureSpec p;
    p.name = Upper(name);
    if (in >> form) {
      if (form == "raw") p.form = PictureSpec::Form::Raw;
      else if (form == "silent") p.form = PictureSpec::Form::Silent;
      else {
        error = where + "unknown form \"" + form + "\" (raw or silent)";
        return false;
      }
    }
    const std::string full = (dir.empty() || dir.back() == '/' ? dir : dir + "/") + file;
    if (std::filesystem::file_size(full, ec) > kMaxFixtureBytes || ec) {
      error = where + "the picture file " + file + (ec ? " cannot be read" : " is larger than 1 MB");
      return false;
    }
    std::ifstream f(full, std::ios::binary);
    p.data.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    if (!f.good() && !f.eof()) {
      error = where + "the picture file " + file + " cannot be read";
      return false;
    }
    pictures.push_back(std::move(p));
  }
  return true;
}

const PictureSpec* FindPicture(const std::vector<PictureSpec>& pictures, const std::string& name) {
  const std::string u = Upper(name);
  for (const PictureSpec& p : pictures)
    if (p.name == u) return &p;
  return nullptr;
}

}  // namespace kv::hostsim
