// The address book, kept sorted by name, and the external programs.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "datafiles/address_book.h"
#include "datafiles/data_files.h"
#include "datafiles/externals.h"
#include "frontend/form_pages.h"
#include "frontend/maintenance.h"
#include "frontend/maintenance_list.h"
#include "frontend/messages/sort_engine.h"
#include "frontend/modules.h"
#include "platform/dos/files.h"
#include "shared/text.h"

namespace kv {

namespace {

constexpr size_t kLineCapacity = 255;  // what the programs read of a line
// Full fields add up to 292 characters, and four separators make 296, so a form within these
// limits can still exceed kLineCapacity. EditAddress therefore checks the joined line too.
constexpr size_t kFieldCapacity[5] = {40, 132, 40, 40, 40};
constexpr std::string_view kFieldPrompts[5] = {"Name:     ", "Address:  ", "Note 1:   ", "Note 2:   ", "Note 3:   "};

// Returns -1, 0 or 1. When one text is the start of the other, the shorter comes first: "Ann"
// before "anna".
int CompareNoCase(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int x = std::tolower(static_cast<unsigned char>(a[i])), y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// Reads a sort element: a length byte followed by that many characters. The view points into the
// element, so it must be copied before the buffer is filled again.
std::string_view AsText(const void* element) {
  const auto* p = static_cast<const uint8_t*>(element);
  return {reinterpret_cast<const char*>(p + 1), p[0]};
}

// Finds a line again after sorting has moved it. Positions count from 1, identical lines give the
// first of them, and 0 means not found.
int PositionOfLine(const std::string& line) {
  int k = 1;
  for (const std::string& l : AddressBook()) {
    if (l == line) return k;
    ++k;
  }
  return 0;
}

void WriteBook() {
  if (!SaveAddressBook()) PopupError("The address book could not be written to " + AddressBookPath());
}

// A failed sort leaves the book in its earlier order, and the callers carry on with it.
void KeepSorted() {
  if (!maintenance::SortAddressBook()) PopupError("The address book could not be sorted");
}

bool WriteExternals() {
  // Without entries the file goes, so that the command shell is offered again.
  const bool ok = ExternalsList().empty() ? !FileExists(ExternalsPath()) || RemoveFile(ExternalsPath()) == 0
                                          : SaveExternals();
  if (!ok) PopupError("The external programs could not be written to " + ExternalsPath());
  return ok;
}

}  // namespace

namespace maintenance {

// Feeds the lines to the sort engine as length-prefixed elements, collects them in order and only
// then replaces the book. Lines over 255 characters come back cut to 255.
bool SortAddressBook() {
  std::list<std::string>& book = AddressBook();
  if (book.size() < 2) return true;
  // The engine takes the count as 16 bits; a larger one would wrap round in the cast.
  if (book.size() > 65535) return false;
  std::vector<std::string> sorted;
  const SortResult r = SortElements(
      static_cast<uint16_t>(book.size()), 0,
      [&book] {
        // One length byte and up to 255 characters fill the buffer exactly.
        uint8_t buf[256];
        for (const std::string& line : book) {
          const size_t n = std::min(line.size(), kLineCapacity);
          buf[0] = static_cast<uint8_t>(n);
          std::memcpy(buf + 1, line.data(), n);
          if (!SortPut(buf)) return;
        }
      },
      [](const void* a, const void* b) {
        const std::string_view x = AsText(a), y = AsText(b);
        const int byName = CompareNoCase(NthField(x, 1), NthField(y, 1));
        // Names that differ only in case fall back to a byte comparison of the whole lines, so the
        // order is fixed: "Smith" comes before "smith".
        return byName != 0 ? byName < 0 : x < y;
      },
      [&sorted] {
        uint8_t buf[256];
        while (SortGet(buf)) sorted.emplace_back(AsText(buf));
      });
  // The book is untouched up to here, so any other result loses no entry.
  if (r != SortResult::kDone) return false;
  book.assign(sorted.begin(), sorted.end());
  return true;
}

// Joins the fields with semicolons and drops empty ones at the end only, since an empty one in the
// middle holds the place of those after it: "Sim", "", "x", "", "" gives "Sim;;x".
std::string AddressLine(const std::vector<std::string>& fields) {
  size_t used = fields.size();
  while (used > 0 && fields[used - 1].empty()) --used;
  std::string line;
  for (size_t i = 0; i < used; ++i) line += (i ? ";" : "") + fields[i];
  return line;
}

bool EditAddress(std::string& line) {
  // The five fields the form shows; fields after them are kept as they are.
  std::vector<std::string> fields;
  // Splits at each semicolon and keeps empty fields; an empty line, as for a new entry, gives one
  // empty field.
  for (size_t from = 0;;) {
    const size_t semi = line.find(';', from);
    fields.push_back(line.substr(from, semi == std::string::npos ? std::string::npos : semi - from));
    if (semi == std::string::npos) break;
    from = semi + 1;
  }
  // The form indexes fields 0 to 4, so a short line is filled up with empty ones. A longer line
  // keeps its extra fields, and AddressLine joins them on again.
  if (fields.size() < 5) fields.resize(5);
  const std::vector<std::string> old = fields;
  std::vector<std::string> work = fields;
  FormPages pages(" Address book entry ", 74, 7);
  FormPage& p = pages.AddPage();
  for (size_t i = 0; i < 5; ++i) {
    const size_t cap = kFieldCapacity[i];
    // A field longer than the form holds, left alone, stays whole.
    p.Model().AddText(std::string(kFieldPrompts[i]), static_cast<int>(i) + 1, 2, cap, i == 1 ? 60 : 40,
                      [&work, i, cap] { return work[i].substr(0, cap); },
                      [&work, &old, i, cap](const std::string& v) {
                        if (v != old[i].substr(0, cap)) work[i] = v;
                      });
  }
  std::string result;
  // The check also builds the joined line in result; the caller's line receives it only when the
  // form is accepted.
  const bool accepted = pages.Run([&] {
    if (work[0].empty()) {
      PopupError("An address book entry needs its name");
      return false;
    }
    for (size_t i = 0; i < 5; ++i) {
      // A semicolon inside a field would split it in two at the next reading and shift the fields
      // behind it.
      if (work[i].find(';') != std::string::npos) {
        PopupError("A field of an entry may not hold a \";\"");
        return false;
      }
    }
    result = AddressLine(work);
    if (result.size() > kLineCapacity) {
      PopupError("The entry is longer than a line of the address book holds (" + std::to_string(kLineCapacity) +
                 " characters)");
      return false;
    }
    return true;
  });
  if (accepted) line = result;
  return accepted;
}

// The form works on a copy, so the caller's entry changes only on acceptance. A title is required,
// but the command may stay empty.
bool EditExternal(ExternalEntry& entry) {
  using E = ExternalEntry;
  ExternalEntry work = entry;
  FormPages pages(" External program ", 74, 7);
  FormPage& p = pages.AddPage();
  FormModel& m = p.Model();
  BindText(m, "Title:             ", 1, 2, 40, 40, work, &E::Title, &E::SetTitle);
  BindText(m, "Command:           ", 2, 2, 79, 52, work, &E::Command, &E::SetCommand);
  BindFlag(m, "Through the shell: ", 3, 2, work, &E::RunThroughShell, &E::SetRunThroughShell);
  BindFlag(m, "Wait for a key:    ", 4, 2, work, &E::WaitForKey, &E::SetWaitForKey);
  p.AddLabel(6, 2, "An empty command starts the command shell.");
  const bool accepted = pages.Run([&work] {
    if (!work.Title().empty()) return true;
    PopupError("An external program needs its title");
    return false;
  });
  if (accepted) entry = work;
  return accepted;
}

}  // namespace maintenance

bool AddressListScreen(ListScreen& s) {
  // The book belongs to no host: it is read here with or without one, and a
  // book that cannot be read is not offered, so it is never written over.
  if (!BookLoaded()) {
    // A missing file counts as a load without error, so the screen opens and the first entry can
    // be added.
    const RecordLoad load =
        ProbePath(ResolveDosName(AddressBookPath())) == PathState::Missing ? RecordLoad{} : ReadAddressBook();
    if (load.stage == RecordLoad::kOpenFailed) {
      PopupError("Error " + std::to_string(load.error) + " opening AddressBook file");
      return false;
    }
    if (load.stage == RecordLoad::kNoMemory) {
      PopupError("Not enough memory to load complete book");
      return false;
    }
  }
  KeepSorted();
  s.title = " Address book ";
  s.count = [] { return static_cast<int>(AddressBook().size()); };
  s.text = [](int item) {
    const std::string* line = NthAddressNode(item);
    if (!line) return std::string();
    AddressEntry e;
    ExpandAddressEntry(e, *line);
    return Column(e.name, 32) + " " + e.address;
  };
  // The position is looked up after sorting, because the new line seldom stays at the end where it
  // was appended. A cancelled form returns 0.
  s.add = [] {
    std::string line;
    if (!maintenance::EditAddress(line)) return 0;
    AddressBook().push_back(line);
    KeepSorted();
    WriteBook();
    return PositionOfLine(line);
  };
  s.edit = [](int item) {
    std::string* node = NthOf(AddressBook(), item);
    if (!node) return 0;
    std::string line = *node;
    if (!maintenance::EditAddress(line)) return 0;
    *node = line;
    // Sorting assigns the whole list anew, so node must not be used after this call; the position
    // is found by the text in line.
    KeepSorted();
    WriteBook();
    return PositionOfLine(line);
  };
  s.deleteQuestion = [](int item) {
    AddressEntry e;
    if (const std::string* line = NthAddressNode(item)) ExpandAddressEntry(e, *line);
    return "Delete the entry " + e.name + "?";
  };
  s.remove = [](int item) {
    const std::string* node = NthAddressNode(item);
    if (!node) return;
    // Compares addresses, not texts, so that of two identical lines only the chosen one goes.
    // Removal keeps the order, and no new sort is needed.
    AddressBook().remove_if([node](const std::string& l) { return &l == node; });
    WriteBook();
  };
  return true;
}

bool ExternalListScreen(ListScreen& s) {
  // Read as it is: no file is no entry (the pick list offers the shell then),
  // and a file that cannot be read whole is not offered for writing over.
  ExternalsList().clear();
  RecordLoad load = ReadRecordFile(ExternalsPath(), ExternalEntry::kSize,
                                   [](ByteView bytes) { ExternalsList().emplace_back(bytes); });
  // A file that does not exist passes as an empty list; other open errors refuse the screen.
  if (load.stage == RecordLoad::kOpenFailed && load.error != kDosFileNotFound) {
    PopupError("Error " + std::to_string(load.error) + " opening " + ExternalsPath());
    return false;
  }
  if (load.stage == RecordLoad::kReadFailed || load.stage == RecordLoad::kNoMemory) {
    // When the load carries no error number of its own, the out-of-memory code is shown in its
    // place.
    PopupError("Error " + std::to_string(load.error ? load.error : kDosNoMemory) + " reading " + ExternalsPath());
    return false;
  }
  s.title = " External programs ";
  s.count = [] { return static_cast<int>(ExternalsList().size()); };
  s.text = [](int item) {
    const ExternalEntry* e = NthOf(ExternalsList(), item);
    return e ? Column(e->Title(), 30) + " " + (e->Command().empty() ? std::string("(command shell)") : e->Command())
             : std::string();
  };
  s.add = [] {
    ExternalEntry e;
    if (!maintenance::EditExternal(e)) return 0;
    ExternalsList().push_back(e);
    WriteExternals();
    // Externals are not sorted: a new entry is the last one, so the list's size is its position.
    return static_cast<int>(ExternalsList().size());
  };
  s.edit = [](int item) {
    ExternalEntry* e = NthOf(ExternalsList(), item);
    if (!e) return 0;
    // The edited copy replaces the entry in its place, which is why the same position is returned.
    ExternalEntry copy = *e;
    if (!maintenance::EditExternal(copy)) return 0;
    *e = copy;
    WriteExternals();
    return item;
  };
  s.deleteQuestion = [](int item) {
    const ExternalEntry* e = NthOf(ExternalsList(), item);
    return "Delete the external program " + (e ? e->Title() : std::string()) + "?";
  };
  s.remove = [](int item) {
    const ExternalEntry* e = NthOf(ExternalsList(), item);
    if (!e) return;
    ExternalsList().remove_if([e](const ExternalEntry& x) { return &x == e; });
    WriteExternals();
  };
  return true;
}

}  // namespace kv
