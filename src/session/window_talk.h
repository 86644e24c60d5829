#pragma once
// The session window's operations that the connection and the dispatcher
// use, in one place: the waits and sends, the receive buffers, the fields
// of the terminal level and the raw port reads of the dialler.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "session/command_line.h"

namespace kv {

class ComPort;
class SessionWindow;

namespace talk {

void AddPrompt(SessionWindow& w, std::string_view text, uint8_t index);
// The index of the prompt that arrived.
uint16_t WaitForPrompt(SessionWindow& w);
void WaitForText(SessionWindow& w, std::string_view text);
// False when the wait time-out passed.
bool WaitForChar(SessionWindow& w, char c);
void SendRaw(SessionWindow& w, std::string_view text);
void SendLine(SessionWindow& w, std::string_view text);
void SendLineEcho(SessionWindow& w, std::string_view text);
// SendLine of a password: until the next line end, what the service sends
// back (its echo) is kept out of every record and off the screen.
void SendSecretLine(SessionWindow& w, std::string_view text);

bool WaitBufferHas(SessionWindow& w, std::string_view text);
std::string PassBufferText(SessionWindow& w);
void ClearPassBuffer(SessionWindow& w);

// Terminal-level fields.
bool MailWaitingSeen(SessionWindow& w);
void SetMailWaitingSeen(SessionWindow& w, bool on);
PassMode WindowPassMode(SessionWindow& w);
void SetWindowPassMode(SessionWindow& w, PassMode mode);
// The step timer: started with a length of one day; its elapsed seconds.
void StartStepTimer(SessionWindow& w);
int64_t StepTimerSeconds(SessionWindow& w);
void SetForumLabel(SessionWindow& w, std::string_view label);

// Reads what the port has received straight from it, without showing it:
// each character cut to 7 bits and written to SESSION.LOG. Appended to
// `into` when given. The count read.
size_t ReadPortRaw(SessionWindow& w, std::string* into = nullptr, bool upperCase = false);
// One character straight from the port, as above; false when none is ready.
bool ReadPortChar(SessionWindow& w, char& c);

// The session window of the run: from column 1, row 2 to the last column
// and the row above the bottom one, colour set 1, the initial flags 2, on
// the port, with the error line as its error procedure. nullptr with the
// kit's status when it cannot be made.
std::unique_ptr<SessionWindow> MakeSessionWindow(ComPort& port, int& status);
void DrawSessionWindow(SessionWindow& w);
void EraseSessionWindow(SessionWindow& w);
void LeaveConference(SessionWindow& w);

}  // namespace talk
}  // namespace kv
