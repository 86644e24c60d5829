/*
 * Sends the short navigation commands around a forum and tidies the sections text the service
 * shows. The commands that wait do so until the service prompt, so the next step can send at once;
 * SendGo returns without waiting, and its caller must wait for the prompts it expects. The
 * first-GO flag is kept in the session's pass state.
 */
#include "passes/navigation.h"

#include "passes/pass_state.h"
#include "passes/step.h"
#include "passes/work_files.h"
#include "session/capture.h"
#include "session/online_ui.h"
#include "session/session_window.h"

namespace kv {

namespace {

// The cast matters where char is signed: bytes from 0x80 up would be negative there and count as
// blanks.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 0x20; }

void TrimBlanksAndControls(std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlankOrControl(s[b])) ++b;
  while (e > b && IsBlankOrControl(s[e - 1])) --e;
  s = s.substr(b, e - b);
}

void EraseFirst(std::string& s, char c) {
  size_t at = s.find(c);
  if (at != std::string::npos) s.erase(at, 1);
}

}  // namespace

bool FirstGoPending() { return ThePassState().firstGo; }
void ClearFirstGo() { ThePassState().firstGo = false; }

void SendGo(SessionWindow& w, std::string_view target) {
  std::string line = ThePassState().firstGo ? "GO " : "/GO ";
  line += target;
  w.SendLineEcho(line);
  ThePassState().firstGo = false;
}

void SelectSections(SessionWindow& w, std::string_view sections) {
  w.SendLine("SS " + std::string(sections));
  WaitServicePrompt(w);
}

void SetForumSections(SessionWindow& w, std::string_view sections) {
  w.SendLine("OPT;SS " + std::string(sections) + ";P");
  WaitServicePrompt(w);
}

void GetSectionNames(SessionWindow& w) {
  TheOnlineUi().ShowStatus(w, "Getting section names");
  std::optional<std::string> sec = VisitWorkFile(work_ext::kSections);
  if (!sec) return;
  w.SetWaitTimeout(kStepWaitTimeout);
  w.SendLineEcho("NAM;1;2;T");
  OpenCapture(*sec, true, true);
  WaitServicePrompt(w);
  OpenCapture("", false, false);
}

void NormaliseSectionList(std::string& text) {
  TrimBlanksAndControls(text);
  size_t colon = text.find(':');
  if (colon != std::string::npos) text.erase(0, colon + 1);
  EraseFirst(text, '[');
  EraseFirst(text, ']');
  // Trims again because dropping the label and brackets can expose new outer blanks, which the
  // loop below would turn into commas. In "1 2  3" the first blank becomes a comma, then the next
  // one does and its neighbour is erased, giving "1,2,3".
  TrimBlanksAndControls(text);
  for (size_t at = text.find(' '); at != std::string::npos; at = text.find(' ')) {
    text[at] = ',';
    // The blanks right after it go, except one that ends the text.
    while (at + 1 < text.size() && text[at + 1] == ' ' && at + 2 < text.size()) text.erase(at + 1, 1);
  }
  if (text.empty()) text = "ALL";
}

}  // namespace kv
