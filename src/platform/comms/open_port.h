#pragma once
// Opening a COM port. COM1..COM4 map to Linux through KVCOM1..KVCOM4:
//   /dev/ttyS0, /dev/ttyUSB0, /dev/pts/7 ...   a tty device (termios; DTR,
//                      RTS, DCD and CTS through the modem-control ioctls)
//   rfc2217://HOST:PORT  a network serial server (Telnet COM-port control)
//   tcp://HOST:PORT      a raw TCP line
// Unset, COMn is /dev/ttyS(n-1). HOST may be a name, an IPv4 address or an
// IPv6 address in brackets.
//
// Every back end opens with the line settings asked for and DTR and RTS
// raised; closing drops both.
//
// A tty device is held while open: flock() and a UUCP lock file in
// /var/lock (where it exists), so a second program gets ecPortInUse; its
// settings are put back when it closes, or when SIGHUP, SIGINT, SIGQUIT or
// SIGTERM ends the program. A pty has no modem lines: no carrier signal.
//
// rfc2217://: carrier detect, CTS and DSR follow the server's modem-state
// notifications (carrier reads as absent until the first one); a server that
// refuses the COM-port option is used as a tcp:// line with Telnet framing.
// tcp://: carrier is the connection being open; dropping DTR closes it and
// raising DTR connects again; RTS and break go nowhere. Neither a raw line
// nor a Telnet server without the option has a carrier signal.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/comms/com_port.h"

namespace kv {

struct PortSpec {
  enum class Kind { Device, Rfc2217, Tcp };
  Kind kind = Kind::Device;
  std::string path;  // Device
  std::string host;  // Rfc2217, Tcp
  uint16_t port = 0;
};

// False when the text names nothing usable (an empty path, a bad port).
bool ParsePortSpec(const std::string& text, PortSpec& spec);
// The setting for a port (0 is COM1): KVCOMn or the default device.
std::string PortSpecText(int portNumber);

// Opens port `portNumber` (0 is COM1, up to 3). On failure returns null and
// sets *status to the recorded status code (10000 above the base code).
std::unique_ptr<ComPort> OpenComPort(int portNumber, const PortOptions& options = {}, int* status = nullptr);

// The back ends, for callers that hold a parsed port setting or a path.
std::unique_ptr<ComPort> OpenSpecPort(int portNumber, const PortSpec& spec, const PortOptions& options,
                                      int* status);
std::unique_ptr<ComPort> OpenTtyPort(int portNumber, const std::string& path, const PortOptions& options,
                                     int* status);
// Where the tty back end puts its UUCP lock files ("/var/lock"); empty: none.
void SetTtyLockDir(std::string dir);
std::unique_ptr<ComPort> OpenSocketPort(int portNumber, const std::string& host, uint16_t port, bool rfc2217,
                                        const PortOptions& options, int* status);

// The kit's choice of UART addresses for COM3 and COM4. A Linux device path
// already names the port, so the choice is kept only to be asked back.
void SetComAddressSet(int set);
int ComAddressSet();

}  // namespace kv
