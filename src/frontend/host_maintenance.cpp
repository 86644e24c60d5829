// The host list and the host form: every field of the host record on two
// pages, the password masked on the screen and stored scrambled.

#include <algorithm>

#include "datafiles/host_database.h"
#include "frontend/form_pages.h"
#include "frontend/maintenance.h"
#include "frontend/maintenance_list.h"
#include "frontend/modules.h"

namespace kv {

namespace {

// The columns where the left and right fields of a form row begin.
constexpr int kLeft = 2;
constexpr int kRight = 40;

// Indexed by slot number, so the order of the names has to follow the record's service slots.
constexpr std::string_view kServiceNames[kServiceSlotCount] = {
    "Weather Reports", "Accu-Weather Maps", "Stock Quotes",         "TRENDS Charts",
    "Executive News",  "IBM File Finder",   "Graphics File Finder", "Other nonForum",
};

// The host of the last record marked default, as a load would choose it.
void ChooseCurrentHost() {
  // The loop runs to the end on purpose: with records 1 and 3 marked, 3 wins. Without a mark the
  // current host becomes null. The pointer refers to a record inside the list, so this has to run
  // again after the list or its marks change.
  HostRecord* current = nullptr;
  for (HostRecord& h : HostList()) {
    if (h.IsDefault()) current = &h;
  }
  SetCurrentHost(current);
}

// A failed write is reported and no more; the change stays in the list in memory.
void WriteHosts() {
  if (!SaveHosts()) PopupError("The hosts could not be written to " + HostsPath());
}

// The fields work on h itself through references, so the record must outlive the form. EditHost
// passes its working copy, which keeps the real record unchanged until the form is accepted.
void AccountPage(FormPage& p, HostRecord& h) {
  using H = HostRecord;
  FormModel& m = p.Model();
  BindText(m, "Host name:     ", 1, kLeft, 40, 40, h, &H::HostName, &H::SetHostName);
  BindText(m, "Phone number:  ", 2, kLeft, 40, 40, h, &H::PhoneNumber, &H::SetPhoneNumber);
  BindText(m, "Dial prefix:   ", 3, kLeft, 40, 40, h, &H::DialPrefix, &H::SetDialPrefix);
  BindText(m, "User id:       ", 5, kLeft, 15, 15, h, &H::UserId, &H::SetUserId);
  // Typed and shown masked; the record keeps it scrambled, and a password
  // left alone keeps its bytes.
  m.AddMasked("Password:       ", 5, kRight, 20, 20, [&h] { return h.Password(); },
              [&h](const std::string& v) {
                if (h.Password() != v) h.SetPassword(v);
              });
  BindText(m, "User name:     ", 6, kLeft, 31, 31, h, &H::UserName, &H::SetUserName);
  BindByteChoice(m, "Network:       ", 8, kLeft,
                 {"Service network", "Second network", "LOGON.SCR script", "Direct line"}, h, &H::NetworkKind,
                 &H::SetNetworkKind);
  BindNumber(m, "COM port:      ", 9, kLeft, 1, 4, h, &H::ComPort, &H::SetComPort);
  BindNumber(m, "Line speed:       ", 9, kRight, 300, 115200, h, &H::LineSpeed, &H::SetLineSpeed);
  BindFlag(m, "Tone dialling: ", 10, kLeft, h, &H::ToneDial, &H::SetToneDial);
  BindFlag(m, "Reset modem:      ", 10, kRight, h, &H::ResetModem, &H::SetResetModem);
  BindFlag(m, "RTS/CTS flow:  ", 11, kLeft, h, &H::HardwareFlow, &H::SetHardwareFlow);
  BindFlag(m, "XON/XOFF flow:    ", 11, kRight, h, &H::SoftwareFlow, &H::SetSoftwareFlow);
  BindNumber(m, "Dial wait (s): ", 12, kLeft, 0, 255, h, &H::DialWait, &H::SetDialWait);
  BindNumber(m, "Settle delay (s): ", 12, kRight, 0, 255, h, &H::SettleDelay, &H::SetSettleDelay);
  BindByteFlag(m, "Other COM3/4 addresses: ", 13, kLeft, h, &H::ComAddressOption, &H::SetComAddressOption);
  BindFlag(m, "Default host:     ", 13, kRight, h, &H::IsDefault, &H::SetIsDefault);
}

// Fills the second page, on the same terms as AccountPage: paths, scripts and mail settings above,
// then a table with one row for each service slot.
void FilesPage(FormPage& p, HostRecord& h) {
  using H = HostRecord;
  FormModel& m = p.Model();
  BindText(m, "Host directory:      ", 1, kLeft, 78, 50, h, &H::HostDir, &H::SetHostDir);
  BindText(m, "Download directory:  ", 2, kLeft, 79, 50, h, &H::DownloadDir, &H::SetDownloadDir);
  BindText(m, "Pre-pass script:     ", 3, kLeft, 12, 12, h, &H::PrePassScript, &H::SetPrePassScript);
  BindText(m, "Post-pass script:  ", 3, kRight, 12, 12, h, &H::PostPassScript, &H::SetPostPassScript);
  BindFlag(m, "Mail first:          ", 4, kLeft, h, &H::MailFirst, &H::SetMailFirst);
  BindFlag(m, "Append mail:       ", 4, kRight, h, &H::AppendMail, &H::SetAppendMail);
  BindFlag(m, "Ask for binary mail: ", 5, kLeft, h, &H::AskBinaryMail, &H::SetAskBinaryMail);
  BindFlag(m, "Update What's New: ", 5, kRight, h, &H::GetWhatsNew, &H::SetGetWhatsNew);
  BindFlag(m, "Save sent mail now:  ", 6, kLeft, h, &H::SaveSentMail, &H::SetSaveSentMail);
  // Only the value 1 means every time.
  BindByteFlag(m, "... every time:    ", 6, kRight, h, &H::AlwaysSaveSentMail, &H::SetAlwaysSaveSentMail, true);
  p.AddLabel(8, kLeft, "Service                  Queued  Script");
  for (int slot = 0; slot < kServiceSlotCount; ++slot) {
    // Slot 0 stands on row 9, just below the heading on row 8, and slot 7 on row 16.
    const int row = 9 + slot;
    // slot is captured by value because the loop variable is gone by the time the form runs.
    // Column brings the names to one width so that the answers line up.
    m.AddYesNo(Column(kServiceNames[slot], 26), row, kLeft, [&h, slot] { return h.SlotPending(slot); },
               [&h, slot](bool v) {
                 // Written only on a change, so a slot left alone is not set again; the script
                 // below follows the same rule.
                 if (h.SlotPending(slot) != v) h.SetSlotPending(slot, v);
               });
    m.AddText("  ", row, kLeft + 29, 12, 12, [&h, slot] { return h.SlotScript(slot); },
              [&h, slot](const std::string& v) {
                if (h.SlotScript(slot) != v) h.SetSlotScript(slot, v);
              });
  }
}

// A host as a new record starts: zero bytes, and a line that can dial.
HostRecord NewHost() {
  HostRecord h;
  // Zero bytes would mean port 0 and speed 0, both below the form's ranges of 1 to 4 and 300 to
  // 115200, so a new host starts with values the form takes.
  h.SetComPort(1);
  h.SetLineSpeed(2400);
  h.SetToneDial(true);
  h.SetDialWait(30);
  return h;
}

}  // namespace

namespace maintenance {

// Edits a copy and assigns it to host only when the form is accepted, so a cancelled edit leaves
// no trace. Adding to the list, the default mark of the other hosts and saving are left to the
// caller.
bool EditHost(HostRecord& host, bool isNew) {
  HostRecord work = host;
  FormPages pages(" Host ", 74, 16);
  AccountPage(pages.AddPage(), work);
  FilesPage(pages.AddPage(), work);
  const std::string hostDir = host.HostDir(), downloadDir = host.DownloadDir();
  // Checks the form before it is accepted; false refuses it. The name is tested first, so no
  // directory is offered for a host that has none.
  const bool accepted = pages.Run([&] {
    if (work.HostName().empty()) {
      PopupError("A host needs its name");
      return false;
    }
    // A directory is offered only for a new host or a changed path, so editing just the phone
    // number raises no question about it. If the host directory is turned down, the download
    // directory is not asked about.
    if ((isNew || work.HostDir() != hostDir) && !OfferDirectory(work.HostDir())) return false;
    if ((isNew || work.DownloadDir() != downloadDir) && !OfferDirectory(work.DownloadDir())) return false;
    return true;
  });
  if (accepted) host = work;
  return accepted;
}

}  // namespace maintenance

// Supplies the list screen with its callbacks. Items count from 1 in the order of the host list,
// and add and edit return the item concerned, or 0 when the user gave up. Each change follows one
// order: alter the records, settle the default marks, choose the current host from them, then
// write.
ListScreen HostListScreen() {
  ListScreen s;
  s.title = " Hosts ";
  s.count = [] { return static_cast<int>(HostList().size()); };
  s.text = [](int item) {
    const HostRecord* h = NthOf(HostList(), item);
    if (!h) return std::string();
    // The star marks a default host. The row is 2 + 40 + 1 + 24 = 67 columns wide.
    return std::string(h->IsDefault() ? "* " : "  ") + Column(h->HostName(), 40) + " " + Column(h->PhoneNumber(), 24);
  };
  s.add = [] {
    HostRecord h = NewHost();
    // Without a current host the new one is the one to use.
    if (!CurrentHost()) h.SetIsDefault(true);
    if (!maintenance::EditHost(h, true)) return 0;
    // Set once more after the form, where the user may have switched the mark off; with no current
    // host the new one must carry it.
    if (!CurrentHost()) h.SetIsDefault(true);
    // Stored first, because MakeOnlyDefault needs the address of the record in the list and not
    // that of the local h.
    HostRecord& added = HostList().emplace_back(h);
    if (added.IsDefault()) MakeOnlyDefault(HostList(), &added);
    ChooseCurrentHost();
    WriteHosts();
    // The new host is the last one, so the size of the list is its item number.
    return static_cast<int>(HostList().size());
  };
  s.edit = [](int item) {
    HostRecord* h = NthOf(HostList(), item);
    if (!h) return 0;
    HostRecord copy = *h;
    if (!maintenance::EditHost(copy, false)) return 0;
    // Worked out before the record is overwritten, while the old mark can still be read. It is
    // true only when the mark goes from off to on; a host that was the default already needs no
    // clearing of the others.
    const bool nowDefault = copy.IsDefault() && !h->IsDefault();
    *h = copy;
    if (nowDefault) MakeOnlyDefault(HostList(), h);
    ChooseCurrentHost();
    WriteHosts();
    return item;
  };
  s.deleteQuestion = [](int item) {
    const HostRecord* h = NthOf(HostList(), item);
    return "Delete the host " + (h ? h->HostName() : std::string()) + "?";
  };
  s.remove = [](int item) {
    const HostRecord* h = NthOf(HostList(), item);
    if (!h) return;
    // Compares addresses and not contents, so another host with the same fields stays. After this
    // line h points to a record that is gone and must not be used.
    HostList().remove_if([h](const HostRecord& r) { return &r == h; });
    // The current host may have been the record just removed, so it is chosen anew. If the removed
    // host had the only default mark, no current host is left.
    ChooseCurrentHost();
    WriteHosts();
  };
  s.makeDefault = [](int item) {
    HostRecord* h = NthOf(HostList(), item);
    if (!h) return;
    // The marks come first because ChooseCurrentHost reads them to find the host.
    MakeOnlyDefault(HostList(), h);
    ChooseCurrentHost();
    WriteHosts();
  };
  return s;
}

}  // namespace kv
