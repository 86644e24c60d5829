/*
 * Parses the list of services that GO can reach, one service to a line. Line() cuts out the name,
 * the page count and the title, checks them and appends the entry to the caller's vector. A line
 * that fails adds nothing, but entries from earlier lines remain.
 */
#include "tools/hostsim/services_fixture.h"

#include "tools/hostsim/fixture.h"
#include "tools/hostsim/text.h"

namespace kv::hostsim {

namespace {

class ServicesParser : public FixtureParser {
 public:
  ServicesParser(const std::string& path, std::vector<GoServiceSpec>& services, std::string& error)
      : FixtureParser(path, error), services_(services) {}

  bool Run() { return Walk(); }

 private:
  // service NAME PAGES TITLE
  bool Line(const std::string& line) override {
    // For "service NEWS 2 Daily News" a to e are 7, 8, 12, 13 and 14. A failed search passes npos
    // down the chain, so testing e alone catches a part missing anywhere.
    size_t a = line.find(' ');
    size_t b = a == std::string::npos ? a : line.find_first_not_of(' ', a);
    size_t c = b == std::string::npos ? b : line.find(' ', b);
    size_t d = c == std::string::npos ? c : line.find_first_not_of(' ', c);
    size_t e = d == std::string::npos ? d : line.find(' ', d);
    if (line.substr(0, a) != "service" || e == std::string::npos) return Fail("expected: service NAME PAGES TITLE");
    GoServiceSpec spec;
    spec.name = Upper(line.substr(b, c - b));
    int64_t pages = 0;
    if (!ParseDecimal(line.substr(d, e - d), 99, pages)) return Fail("PAGES is a number of 0 to 99");
    spec.pages = static_cast<int>(pages);
    if (!ParseValue(line.substr(e), spec.title) || spec.title.empty() ||
        spec.title.find_first_of("\r\n!") != std::string::npos)
      return Fail("the title is one line of text without \"!\"");
    services_.push_back(spec);
    return true;
  }

  std::vector<GoServiceSpec>& services_;
};

}  // namespace

bool LoadServicesFixture(const std::string& path, std::vector<GoServiceSpec>& services, std::string& error) {
  return ServicesParser(path, services, error).Run();
}

}  // namespace kv::hostsim
