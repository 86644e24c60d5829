// The layering check of the test run: reads every #include line under src/
// and fails when a file includes from a layer above its own, or when the
// system's own code (everything outside src/platform/) includes anything
// but the C++ standard library or calls an operating-system function
// (a POSIX call outside the C++ library) itself.
//
// The layers, lowest first; each may include from itself and those below:
//   platform/dos      files, names, clock, exit procedures, child programs,
//                     memory: what every other layer stands on
//   platform/screen   the text screen, keys and the terminal
//   platform/kit      the window kit, on the screen
//   platform/comms    serial ports and the comms kit's timers
//   platform/printer  the printer ports and other print destinations
//   platform/video    graphics modes for the picture display
//   shared, datafiles, session, passes, scripts, bplus, frontend, gif, apps
// tools/ and tests/ stand outside: they may include anything, and nothing
// under src/ may include from them.
//
//   include_check ROOT     checks ROOT/src; exit 0 when the layering holds

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kLayers = {
    "platform/dos", "platform/screen", "platform/kit", "platform/comms", "platform/printer", "platform/video",
    "shared",       "datafiles",       "session",      "passes",         "scripts",          "bplus",
    "frontend",     "gif",             "apps",
};
constexpr int kFirstSystemLayer = 6;  // "shared": the system's own code starts here

// The layer a path under src/ ("session/capture.h") belongs to, or -1.
int LayerOf(const std::string& path) {
  for (size_t i = 0; i < kLayers.size(); ++i) {
    const std::string& layer = kLayers[i];
    if (path.compare(0, layer.size(), layer) == 0 && path.size() > layer.size() && path[layer.size()] == '/')
      return static_cast<int>(i);
  }
  return -1;
}

// Headers of the C++ standard library have neither an extension nor a
// directory; <csignal> is the operating system's signals all the same.
bool IsStandardHeader(const std::string& name) {
  return name.find('.') == std::string::npos && name.find('/') == std::string::npos && name != "csignal";
}

// POSIX calls that the C++ library does not have; the system's code reaches
// them through src/platform/ only. Names that are also ordinary words of
// our own code (a function object called accept, a Read method) count only
// when called as the global ::name. Calls through std:: are the library's.
const std::regex kSystemCall(
    R"((?:^|[^\w.>:])(?:::)?(access|isatty|ttyname|readlink|realpath|lstat|fstat|getcwd|chdir|unlink|rmdir|)"
    R"(opendir|readdir|flock|fcntl|fork|vfork|execv|execve|execvp|posix_spawn|posix_spawnp|waitpid|sigaction|)"
    R"(sigprocmask|sysconf|getrlimit|setrlimit|ioctl|tcgetattr|tcsetattr|ppoll|pipe2|socket|getpid|getuid|)"
    R"(usleep|nanosleep|setenv|unsetenv)\s*\()"
    R"(|(?:^|[^\w.>:])::(stat|open|close|read|write|lseek|poll|select|connect|bind|listen|accept|kill|dup|)"
    R"(dup2|pipe|mkdir|rename|remove)\s*\()");

// The line without its // comment and its string and character literals.
std::string CodeOf(const std::string& line) {
  std::string out;
  char quote = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quote) {
      if (c == '\\') ++i;
      else if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      out += ' ';
      continue;
    }
    if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') break;
    out += c;
  }
  return out;
}

struct Finding {
  std::string where;
  std::string what;
};

void CheckFile(const fs::path& file, const std::string& rel, int layer, std::vector<Finding>& findings,
               size_t& includes) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::ifstream in(file);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::smatch m;
    if (!std::regex_search(line, m, kInclude)) {
      std::string code = CodeOf(line);
      if (layer >= kFirstSystemLayer && std::regex_search(code, m, kSystemCall))
        findings.push_back({"src/" + rel + ":" + std::to_string(number) + ": " + (m[1].matched ? m[1] : m[2]).str() + "()",
                            "the system's code calls the operating system only through src/platform/"});
      continue;
    }
    ++includes;
    const std::string name = m[2];
    const std::string where = "src/" + rel + ":" + std::to_string(number) + ": " + m[0].str();
    if (m[1] == "<") {
      if (layer >= kFirstSystemLayer && !IsStandardHeader(name))
        findings.push_back({where, "the system's code includes only the C++ standard library; an "
                                   "operating-system or outside library header belongs behind src/platform/"});
      continue;
    }
    if (name.find('/') == std::string::npos) continue;  // beside the file, in its own layer
    if (name.rfind("tools/", 0) == 0 || name.rfind("tests/", 0) == 0) {
      findings.push_back({where, "nothing under src/ includes from tools/ or tests/"});
      continue;
    }
    int target = LayerOf(name);
    if (target < 0) {
      findings.push_back({where, "not a header of any layer"});
    } else if (target > layer) {
      findings.push_back({where, kLayers[layer] + " may not include from " + kLayers[target] +
                                     ", a layer above it"});
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: include_check ROOT\n";
    return 2;
  }
  const fs::path src = fs::path(argv[1]) / "src";
  if (!fs::is_directory(src)) {
    std::cerr << "include_check: no directory " << src.string() << "\n";
    return 2;
  }
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());

  std::vector<Finding> findings;
  size_t includes = 0;
  for (const fs::path& file : files) {
    std::string rel = fs::relative(file, src).generic_string();
    int layer = LayerOf(rel);
    if (layer < 0) {
      findings.push_back({"src/" + rel, "lies in no layer (see the list in tests/structure/include_check.cpp)"});
      continue;
    }
    CheckFile(file, rel, layer, findings, includes);
  }
  for (const Finding& f : findings) std::cout << f.where << "\n    " << f.what << "\n";
  if (!findings.empty()) {
    std::cout << "include_check: " << findings.size() << " finding(s) in " << files.size() << " files\n";
    return 1;
  }
  std::cout << "include_check: " << files.size() << " files, " << includes << " includes, layering kept\n";
  return 0;
}
