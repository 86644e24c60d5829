#pragma once
// The pictures of the simulated world, from pictures.txt in the fixture
// folder (see README.md): each picture's name, its GIF file, and how the
// service sends it.

#include <string>
#include <vector>

namespace kv::hostsim {

struct PictureSpec {
  std::string name;  // upper case, as VIEW names it
  std::string data;  // the GIF file's bytes, sent as they are
  // How it goes: in B+ packets after a '+' exchange; with its signature as
  // plain characters first (raw); or not at all after the escape (silent).
  enum class Form { Packets, Raw, Silent } form = Form::Packets;
};

// Loads pictures.txt (optional): lines "picture NAME FILE [raw|silent]", the
// file relative to the fixture folder. False with a message naming the
// file and line on a malformed line or a file that cannot be read.
bool LoadPictureFixture(const std::string& path, const std::string& dir, std::vector<PictureSpec>& pictures,
                        std::string& error);

const PictureSpec* FindPicture(const std::vector<PictureSpec>& pictures, const std::string& name);

}  // namespace kv::hostsim
