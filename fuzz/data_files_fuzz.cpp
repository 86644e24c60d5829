// The online data files come from the user's disk: any bytes as KIVRA.CFG,
// HOSTS.DB, FORUMS.DB, EXTRN.DB, ADDRBOOK.DB or a SEC file must load as
// records and lines within their capacities, or fail, never crash or read
// past a record; every field shown as kvtool shows it must read back.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz/scratch_folder.h"
#include "datafiles/address_book.h"
#include "datafiles/data_files.h"
#include "datafiles/externals.h"
#include "datafiles/forum_database.h"
#include "datafiles/host_database.h"
#include "datafiles/section_lists.h"
#include "platform/dos/files.h"
#include "shared/config/config.h"
#include "shared/config/record_layout.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

const std::string& Folder() { return kv::fuzz::ScratchFolder(); }

// A plain write: the loaders' own rewrite would flush every input to disk.
void Put(const std::string& name, const std::string& bytes) {
  std::ofstream out(kv::AddDirSep(Folder()) + name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Check(static_cast<bool>(out));
}

// Every field as text, and that text stored back into a copy of the record
// gives the same text again (what kvtool's show and set rely on).
void Fields(kv::ByteView rec, kv::FieldTable fields) {
  kv::Bytes copy(rec.begin(), rec.end());
  for (const kv::FieldSpec& f : fields) {
    std::string shown = kv::FormatField(rec, f);
    if (f.kind == kv::FieldKind::Secret) continue;
    std::string value = shown;
    // Texts are shown in double quotes, characters in single ones.
    if (f.kind == kv::FieldKind::Text || f.kind == kv::FieldKind::Char) {
      const char quote = f.kind == kv::FieldKind::Text ? '"' : '\'';
      Check(value.size() >= 2 && value.front() == quote && value.back() == quote);
      value = value.substr(1, value.size() - 2);
    }
    // A flag byte shows its number, but is set as on or off only.
    if (f.kind == kv::FieldKind::Flag && value != "0") value = "1";
    std::string error;
    Check(kv::ParseField(copy, f, value, error));
    if (f.kind != kv::FieldKind::Flag) Check(kv::FormatField(copy, f) == shown);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  kv::SetDataDirectory(Folder());
  kv::SetShowLoadErrors(false);

  Put("KIVRA.CFG", bytes);
  kv::ConfigRecord config;
  if (kv::ReadConfigFile(kv::AddDirSep(Folder()) + "KIVRA.CFG", config) == 0)
    Fields(config.Span(), kv::ConfigFields());

  Put("HOSTS.DB", bytes);
  kv::ClearHostNodes();
  kv::LoadHosts();
  for (const kv::HostRecord& h : kv::HostList()) {
    Check(h.HostName().size() <= 40 && h.PhoneNumber().size() <= 40 && h.HostDir().size() <= 79);
    Fields(h.Span(), kv::HostFields());
  }

  // The forum list and the address book belong to a current host.
  kv::ClearHostNodes();
  kv::HostRecord& host = kv::HostList().emplace_back();
  Check(host.SetHostDir(Folder()));
  kv::SetCurrentHost(&host);

  Put("FORUMS.DB", bytes);
  kv::ClearForumNodes();
  kv::LoadForums();
  int forums = 0;
  for (const kv::ForumNode& f : kv::ForumNodeList()) {
    Check(f.ForumId().size() <= 20);
    Fields(f.Span(), kv::ForumFields());
    kv::ForumPickText(++forums);
  }

  Put("EXTRN.DB", bytes);
  kv::InitOnlineLists();
  kv::LoadExternals();
  int externals = 0;
  for (const kv::ExternalEntry& e : kv::ExternalsList()) {
    Fields(e.Span(), kv::ExternalFields());
    kv::ExternalPickText(++externals);
  }

  Put("ADDRBOOK.DB", bytes);
  kv::ClearAddressBook();
  kv::LoadAddressBook();
  int addresses = 0;
  for (const std::string& line : kv::AddressBook()) {
    Check(!line.empty() && line.size() <= 255);
    kv::AddressEntry entry;
    kv::ExpandAddressEntry(entry, line);
    Check(entry.name.size() <= 40 && entry.address.size() <= 132 && entry.extra1.size() <= 40);
    kv::AddressPickText(++addresses);
  }

  Put("FORUM.SEC", bytes);
  kv::LoadSectionLists(kv::AddDirSep(Folder()) + "FORUM.SEC");
  for (const std::string& library : kv::LibraryList()) Check(library.size() <= 25);

  kv::ClearForumNodes();
  kv::ClearHostNodes();
  return 0;
}
