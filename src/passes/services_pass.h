#pragma once
// The special services pass: the What's New items and text, then each
// service slot of the host that the user asked for, by its script or by the
// built-in step of its service. The built-in services end in the manual
// terminal, even in an unattended pass: the user reads them there. It runs
// on its own (/PL) and at the start of both passes over all forums.

#include <string_view>

namespace kv {

class SessionWindow;

void ServicesPass(SessionWindow& w);

// The built-in services of the slots.
void ServiceByName(SessionWindow& w, std::string_view name);  // WEA-1, AWM, QUOTES, ENS
void ServiceTrend(SessionWindow& w);
void ServiceIbmff(SessionWindow& w);
void ServiceGraphff(SessionWindow& w);

// The service's What's New text into "WHATSNEW" in the current directory,
// overwritten.
void FetchWhatsNewText(SessionWindow& w);

}  // namespace kv
