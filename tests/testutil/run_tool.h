#pragma once
// Runs one of the command-line tools as a child program through the shell:
// its standard input from a text, its standard output returned, its
// standard error kept in the scratch folder's ".stderr".

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testutil/temp_dir.h"

namespace kv::testutil {

struct ToolResult {
  int rc = -1;
  std::string out;
  std::string err;
};

inline std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// inScratch: the tool runs with the scratch folder current, so the names it
// prints are the bare ones given.
inline ToolResult RunTool(const std::string& program, const std::vector<std::string>& args, const TempDir& scratch,
                          const std::string& input = "", bool inScratch = false) {
  scratch.Write(".stdin", input);
  std::string cmd = inScratch ? "cd " + ShellQuote(scratch.path()) + " && " : "";
  cmd += ShellQuote(program);
  for (const auto& a : args) cmd += " " + ShellQuote(a);
  cmd += " <" + ShellQuote(scratch / ".stdin") + " 2>" + ShellQuote(scratch / ".stderr");
  ToolResult r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int status = pclose(p);
  r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = scratch.Read(".stderr");
  return r;
}

}  // namespace kv::testutil
