/*
 * Finds a free numbered file name by trying each in turn, and works out a file's age by
 * subtracting calendar dates field by field with borrowing.
 */
#include "session/file_names.h"

#include "platform/dos/clock.h"
#include "platform/dos/files.h"

namespace kv {

namespace {

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::string UniqueFileName(std::string_view base) {
  for (int n = 1; n <= 100; ++n) {
    std::string name = std::string(base) + "." + std::to_string(n);
    if (!FileExists(ResolveDosName(name))) return name;
  }
  return std::string(base) + ".OFL";
}

int32_t FileAgeDays(std::string_view name) {
  FileFinder finder;
  if (finder.First(name, true) != 0) return 0;
  uint16_t packed = finder.Found().date;
  // The DOS date packs year, month and day: 0x586F gives 44, 3 and 15, which is 15 March 2024.
  int fy = 1980 + (packed >> 9), fm = (packed >> 5) & 0x0F, fd = packed & 0x1F;
  if (fm < 1 || fm > 12) fm = 1;
  if (fd < 1) fd = 1;
  DosDate today = TheClock().Date();
  int years = today.year - fy;
  int months = today.month - fm;
  int days = today.day - fd;
  if (days < 0) {
    // Borrow the month before today's.
    int pm = today.month == 1 ? 12 : today.month - 1;
    int py = today.month == 1 ? today.year - 1 : today.year;
    // From 25 January to 10 March 2023, days is -15; adding February's 28 gives 13, months drops
    // to 1, and the age is 43.
    days += DaysInMonth(py, pm);
    --months;
  }
  if (months < 0) {
    months += 12;
    --years;
  }
  int32_t age = 360 * years + 30 * months + days;
  return age == 0 ? 1 : age;
}

}  // namespace kv
