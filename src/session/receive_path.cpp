#include "session/receive_path.h"

#include <new>

#include "session/char_count.h"

namespace kv {

bool CharCountOn = false;
int32_t CharsReceived = 0;

namespace {
constexpr char kBel = 0x07, kBs = 0x08, kLf = 0x0A, kFf = 0x0C, kCr = 0x0D;
constexpr char kEnq = 0x05, kDle = 0x10;
}  // namespace

void ReceivePath::ReceiveChar(char c) {
  if (secretEcho_) {
    if (c != kLf) return;
    secretEcho_ = false;
  }
  TheSessionLog().LogChar(c, host_.ErrorProc());

  EscapeFilter::Action action = filter_.Feed(c);
  if (action != EscapeFilter::Action::Pass) {
    Answer(action);
    return;
  }

  CaptureChar(c);
  waitBuffer_.Append(c);
  passBuffer_.Append(c);

  if (c == kEnq || c == kDle) {
    if (host_.HostTransferAllowed()) {
      if (c == kEnq) host_.AnswerEnq();
      else host_.RunHostTransfer();
    } else if (!host_.DisplayOff()) {
      // Shown as it is, but neither counted nor part of the display line.
      host_.Teletype().Put(c);
    }
    return;
  }
  DisplayText(c);
}

void ReceivePath::Answer(EscapeFilter::Action action) {
  switch (action) {
    case EscapeFilter::Action::TerminalId:
      host_.SendTerminalId();
      break;
    case EscapeFilter::Action::Picture:
      host_.ShowPicture();
      break;
    case EscapeFilter::Action::GraphicsCaps:
    case EscapeFilter::Action::AnswerP:
    case EscapeFilter::Action::AnswerQ:
      host_.PutString(FixedAnswer(action));
      break;
    case EscapeFilter::Action::Pass:
    case EscapeFilter::Action::Swallow:
      break;
  }
}

void ReceivePath::DisplayText(char c) {
  if (CharCountOn) ++CharsReceived;
  if (host_.DisplayOff()) return;
  bool conference = host_.ConferenceOn();
  if (conference) host_.EnterOutputArea();
  TeletypeScreen& screen = host_.Teletype();
  switch (c) {
    case kBel:
      // The service prompt ends in BEL, so outside conference mode it is
      // silent.
      if (conference) screen.ErrorBeep();
      break;
    case kBs:
      screen.Put(kBs);
      screen.Put(' ');
      screen.Put(kBs);
      if (!displayLine_.empty()) displayLine_.pop_back();
      break;
    case kLf:
      screen.Put(kLf);
      ScrollbackLine(displayLine_);
      displayLine_.clear();
      break;
    case kFf:
      screen.ClearWindow();
      if (!displayLine_.empty()) ScrollbackLine(displayLine_);
      displayLine_.clear();
      ScrollbackLine("");
      ScrollbackLine("");
      break;
    case kCr:
      // Text after a bare CR is added to the same display line.
      screen.Put(kCr);
      break;
    default:
      screen.Put(c);
      AppendKeepingLast(displayLine_, c, kDisplayLineLimit);
      break;
  }
  if (conference) host_.LeaveOutputArea();
}

void ReceivePath::ScrollbackLine(std::string_view text) {
  if (!host_.ScrollbackOn()) return;
  try {
    scrollback_.AppendLine(std::string(text));
  } catch (const std::bad_alloc&) {
    // Lost without a message, as when no line node could be made.
  }
}

}  // namespace kv
