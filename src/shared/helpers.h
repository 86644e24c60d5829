#pragma once
// The shared text, date and file routines used to be one header; they are
// split by concern now. This one stays for code written against it: new
// code includes the header it needs.

#include "shared/dates.h"         // DateString, TimeString
#include "shared/file_helpers.h"  // ForumFileBase, DirExists, StripCtrlZ, IsFileOlder, EraseFile
#include "shared/scrambler.h"     // ScrambleKey, TextScrambler
#include "shared/text.h"          // AttributeSwitchCount, NthField, PutText, PutNumber*
