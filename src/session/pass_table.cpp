/*
 * Builds one process-wide table of callable entries whose defaults only report their name through
 * NoteSeam. Callers replace entries through the reference Passes() returns.
 */
#include "session/pass_table.h"

#include <string>

#include "session/seam.h"

namespace kv {

namespace {

// Seam: each pass joins the table when it is built.
PassTable::Pass Seam(const char* what) {
  // Captures the pointer, not the text, so what must outlive the entry; the string literals below
  // do.
  return [what](SessionWindow&) { NoteSeam(what); };
}

PassTable SeamTable() {
  PassTable t;
  t.autoPass1 = Seam("AutoPass1");
  t.autoPass2 = Seam("AutoPass2");
  t.singleForumPass1 = Seam("SingleForumPass1");
  t.singleForumPass2 = Seam("SingleForumPass2");
  t.profilePass = Seam("ProfilePass");
  t.mailPass = Seam("MailPass");
  t.servicesPass = Seam("ServicesPass");
  t.exchangeMail = Seam("ExchangeMail");
  t.manualTerminal = Seam("ManualTerminal");
  t.sendGo = [](SessionWindow&, std::string_view target) { NoteSeam("SendGo(" + std::string(target) + ")"); };
  return t;
}

}  // namespace

PassTable& Passes() {
  static PassTable table = SeamTable();
  return table;
}

// Assigns into the same table, so references from Passes() stay valid.
void ResetPasses() { Passes() = SeamTable(); }

}  // namespace kv
