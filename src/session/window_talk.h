#pragma once
// What the connection and the dispatcher do with the session window beyond
// its own operations: the wait buffer's test, the step timer, the
// dialler's raw port reads, and making, drawing and erasing the run's window.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kv {

class ComPort;
class SessionWindow;

namespace talk {

bool WaitBufferHas(SessionWindow& w, std::string_view text);

// The step timer: started with a length of one day; its elapsed seconds.
void StartStepTimer(SessionWindow& w);
int64_t StepTimerSeconds(SessionWindow& w);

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
