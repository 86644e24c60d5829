// Script files come from the user's disk: any bytes must load into lines
// within their limits, and every line's keyword, argument, expansion (both
// modes), condition, variable command and jump must stay within theirs,
// never crash, read past a buffer or hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "scripts/language.h"
#include "scripts/script.h"
#include "shared/formats/line_reader.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  kv::Script script;
  kv::LineReader reader;
  reader.Open(kv::MemorySource(bytes));
  script.Load(reader);
  Check(!script.Lines().empty() && script.Lines()[0].text == kv::kTopLabel);

  kv::ScriptVariables vars;
  vars.text[1] = std::string(255, 'v');
  vars.number[2] = INT32_MIN;
  size_t steps = 0;
  for (script.Next(); script.Current() != kv::Script::kNone && steps < 512; script.Next(), ++steps) {
    const std::string line = script.CurrentText();
    Check(!line.empty() && line.size() <= kv::kScriptLineLimit && line.back() != ':' && line[0] != ';');
    Check(static_cast<unsigned char>(line.front()) > 0x20 && static_cast<unsigned char>(line.back()) > 0x20);
    std::string arg = line;
    kv::ScriptCommand code = kv::LookupKeyword(arg);
    Check(arg.size() < line.size() || code == kv::ScriptCommand::Unknown || arg.empty());
    Check(kv::ExpandScriptText(arg, kv::ExpandMode::Quoted, vars).size() <= 255);
    Check(kv::ExpandScriptText(arg, kv::ExpandMode::Names, vars).size() <= 255);
    std::string command = arg;
    if (kv::EvalCondition(command, vars)) Check(!command.empty() && command.size() < arg.size());
    kv::SetVariable(arg, vars);
    kv::IncVariable(arg, vars, (steps & 1) != 0);
    kv::UpcaseVariable(arg, vars);
    for (const std::string& t : vars.text) Check(t.size() <= 255);
    // Jumps to what the line names: they either land on a label or fail.
    switch (code) {
      case kv::ScriptCommand::Goto:
        if (script.Goto(arg)) Check(script.Lines()[script.Current()].IsLabel());
        break;
      case kv::ScriptCommand::Gosub:
        if (script.Gosub(arg)) Check(script.Depth() > 0);
        break;
      case kv::ScriptCommand::Return:
        if (script.Return()) Check(script.Current() < script.Lines().size());
        break;
      default: break;
    }
  }
  return 0;
}
