/*
 * Formats a time by replacing runs of letters in a copy of the picture, so the result has the
 * picture's length and other characters stay as they are. The 12-hour mark is looked for first,
 * because it changes the hours written before it.
 */
#include "shared/ui/timepicture.h"

#include <cctype>

namespace kv {

namespace {

bool IsPictureLetter(char c) {
  char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return l == 'h' || l == 'm' || l == 's';
}

}  // namespace

std::string FormatTimePicture(std::string_view picture, uint32_t secondsOfDay) {
  secondsOfDay %= 86400;
  uint32_t hours = secondsOfDay / 3600;
  uint32_t minutes = secondsOfDay / 60 % 60;
  uint32_t seconds = secondsOfDay % 60;
  bool twelveHour = picture.find('t') != std::string_view::npos || picture.find('T') != std::string_view::npos;
  bool pm = hours >= 12;
  if (twelveHour) {
    hours %= 12;
    if (hours == 0) hours = 12;
  }

  std::string out(picture);
  size_t i = 0;
  while (i < picture.size()) {
    char c = picture[i];
    if (IsPictureLetter(c)) {
      char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      size_t end = i;
      while (end < picture.size() && std::tolower(static_cast<unsigned char>(picture[end])) == letter) ++end;
      uint32_t value = letter == 'h' ? hours : letter == 'm' ? minutes : seconds;
      // Fill the run from its right end; the lowest digit always shows, and
      // a run too short for the number keeps its low digits.
      bool anyDigit = false;
      // Digits go in from the right, and the case of each leftover position picks its padding. For
      // 47105 seconds (13:05:05) "Hh:mmt" gives " 1:05p": the 1 lands on "h" and the "H" turns
      // blank. A single "m" at 47 minutes shows 7.
      for (size_t p = end; p-- > i;) {
        if (value > 0 || !anyDigit) {
          out[p] = static_cast<char>('0' + value % 10);
          value /= 10;
          anyDigit = true;
        } else {
          out[p] = std::islower(static_cast<unsigned char>(picture[p])) ? '0' : ' ';
        }
      }
      i = end;
      continue;
    }
    if (c == 't') out[i] = pm ? 'p' : 'a';
    else if (c == 'T') out[i] = pm ? 'P' : 'A';
    else if (c == ':') out[i] = kTimeSeparator;
    ++i;
  }
  return out;
}

}  // namespace kv
