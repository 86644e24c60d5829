#pragma once
// The connection to the service: the serial port of the current host, the
// Hayes modem dialogue with redialling, the data networks' log-in, the
// service's log-on and the dialogue after it, and the log-off with the
// hang-up. The dispatcher calls ConnectHost and LogOff; the manual terminal
// and the scripts call them too.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/comms/com_port.h"

namespace kv {

class SessionWindow;

// ---- the connection's state (kept in the session context)

// The "Present system" text the service showed at log-on; empty when none.
const std::string& SystemName();
void ClearSystemName();
// The characters per second that the modem's connect line gave (the line
// speed / 10); 0 until a connect line names a speed. The file-transfer
// layer starts from it.
int32_t ConnectCharsPerSecond();

// The port of the run: none until OpenHostPort; held by the session until
// the online main procedure takes it.
ComPort* DriverPort();
std::unique_ptr<ComPort> TakeDriverPort();
// Installs a port from outside (tests put one end of an in-process line).
void SetDriverPort(std::unique_ptr<ComPort> port);
// Module start-up: no port, no system name, no line speed.
void InitSessionDriver();

// The service's host names on the two data networks. Settings of the
// installation: KV_NETWORK_A_HOST and KV_NETWORK_B_HOST replace them.
std::string NetworkHostName(int networkKind);

// ---- the port

// 0 when the current host's port is open and set up (it becomes the
// driver's port); 8906 without a current host; otherwise the port layer's
// status code modulo 10000.
uint16_t OpenHostPort();
// The text that tells the user why OpenHostPort failed.
std::string OpenPortErrorText(uint16_t result);

// True when the line to the service is up. A direct line has no carrier
// signal: it always counts as up.
bool HostCarrier(SessionWindow& w);

// ---- dialling, log-on and log-off

bool ConnectHost(SessionWindow& w);
bool DialHost(SessionWindow& w);
bool HostLogon(SessionWindow& w);
bool NetworkLoginA(SessionWindow& w);
bool NetworkLoginB(SessionWindow& w);
bool RunLogonScript(SessionWindow& w);
void LogOff(SessionWindow& w);

// Parts of DialHost. The modem reply is what the modem sent during the last
// command (upper case) or while the dial result was awaited.
bool SendModemString(SessionWindow& w, std::string_view text, bool longWait);
bool WaitModemOk(SessionWindow& w, bool longWait);
bool RedialWait(SessionWindow& w, std::string_view reply);
const std::string& ModemReply();

// The modem's hang-up when the carrier outlasts a dropped DTR: "+++",
// then "ATH0".
void SoftDisconnect(SessionWindow& w);
// Whether the call is still up after DTR was dropped: the carrier, or on a
// line without a carrier signal (which reads as up while it is open) the
// modem not having said "NO CARRIER" since the pass buffer was emptied.
bool CallOutlastsDtr(SessionWindow& w);

}  // namespace kv
