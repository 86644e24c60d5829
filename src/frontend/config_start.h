#pragma once
// KIVRA.CFG as the front end handles it: found, read or created and written
// back at start; reread after online runs with the command line's display
// options applied again; the first configuration given up.

#include <string>

namespace kv {

// Reads the located file, or creates it with the defaults (FirstRun) when
// there is none. A file that is there but cannot be read is kept under
// another name first, and the name is shown. Then NewSessionLog is set,
// EditBufferSize clamped and the file written back. False after the FATAL
// message has been shown.
bool LoadConfigAtStart();

// The display options of the command line (/M, /4 or /5, /V) put into the
// record in memory.
void ApplyDisplayOptions();

// WriteConfig for the front end: a display field that still holds what the
// command line put there is written as the file had it, so the options hold
// for this run only; one changed since (by the configuration screen) is
// written as it is now.
void SaveConfig();

// ReadConfig, then the display options again; false (and the record as it
// was) when the file cannot be read.
bool RereadConfig();

// The user gave up the first configuration: the file this run created is
// deleted, and nothing else.
void CancelFirstConfiguration();

// The name an unreadable file is kept under: the path with ".BAD" added (a
// number after it when that is taken). Empty when it could not be renamed.
std::string KeepConfigAside(const std::string& path);

}  // namespace kv
