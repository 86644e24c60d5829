/*
 * Finds what a COM port number stands for and opens it. OpenComPort checks the number, gets the
 * setting from the environment or the default, parses it into a PortSpec and hands that to
 * OpenSpecPort, which picks the tty or the socket back end. Failures before a back end is reached
 * are recorded here; later ones are left to the back end.
 */
#include "platform/comms/open_port.h"

#include <cstdlib>

namespace kv {

namespace {

int gAddressSet = 0;

// Writes to spec only once both host and port have passed. Port 0 is refused, unlike in a
// listening address, because there is nothing to connect to.
bool ParseHostPort(const std::string& rest, PortSpec& spec) {
  std::string host, port;
  if (!rest.empty() && rest[0] == '[') {
    size_t close = rest.find(']');
    if (close == std::string::npos || close + 1 >= rest.size() || rest[close + 1] != ':') return false;
    host = rest.substr(1, close - 1);
    port = rest.substr(close + 2);
  } else {
    size_t colon = rest.rfind(':');
    if (colon == std::string::npos) return false;
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
    if (host.find(':') != std::string::npos) return false;  // IPv6 needs brackets
  }
  // Five digits keep value at 99999 or less, so the sum below cannot overflow.
  if (host.empty() || port.empty() || port.size() > 5) return false;
  long value = 0;
  for (char c : port) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535) return false;
  spec.host = host;
  spec.port = static_cast<uint16_t>(value);
  return true;
}

}  // namespace

bool ParsePortSpec(const std::string& text, PortSpec& spec) {
  spec = PortSpec{};
  static const std::string kRfc = "rfc2217://", kTcp = "tcp://";
  if (text.compare(0, kRfc.size(), kRfc) == 0) {
    spec.kind = PortSpec::Kind::Rfc2217;
    return ParseHostPort(text.substr(kRfc.size()), spec);
  }
  if (text.compare(0, kTcp.size(), kTcp) == 0) {
    spec.kind = PortSpec::Kind::Tcp;
    return ParseHostPort(text.substr(kTcp.size()), spec);
  }
  if (text.empty() || text.find("://") != std::string::npos) return false;
  spec.kind = PortSpec::Kind::Device;
  spec.path = text;
  return true;
}

std::string PortSpecText(int portNumber) {
  // Numbers count from 0 but names from 1: port 0 reads KVCOM1 and falls back to /dev/ttyS0. A
  // variable set to nothing counts as unset.
  std::string name = "KVCOM" + std::to_string(portNumber + 1);
  const char* value = std::getenv(name.c_str());
  if (value && *value) return value;
  return "/dev/ttyS" + std::to_string(portNumber);
}

std::unique_ptr<ComPort> OpenSpecPort(int portNumber, const PortSpec& spec, const PortOptions& options,
                                      int* status) {
  if (spec.kind == PortSpec::Kind::Device) return OpenTtyPort(portNumber, spec.path, options, status);
  return OpenSocketPort(portNumber, spec.host, spec.port, spec.kind == PortSpec::Kind::Rfc2217, options, status);
}

std::unique_ptr<ComPort> OpenComPort(int portNumber, const PortOptions& options, int* status) {
  int dummy = 0;
  // From here on status can be written without a null check, also by the back end.
  if (!status) status = &dummy;
  *status = 0;
  if (portNumber < 0 || portNumber > 3) {
    *status = RecordedStatus(ecBadPortNumber);
    return nullptr;
  }
  PortSpec spec;
  if (!ParsePortSpec(PortSpecText(portNumber), spec)) {
    *status = RecordedStatus(ecBadPortSpec);
    return nullptr;
  }
  return OpenSpecPort(portNumber, spec, options, status);
}

void SetComAddressSet(int set) { gAddressSet = set; }
int ComAddressSet() { return gAddressSet; }

}  // namespace kv
