/*
 * Fills the shared pass-step table with lambdas that turn each call into a string and hand it to
 * one callback, so a test can compare the order and arguments of steps as plain text. The hooks do
 * no session work and ignore the window they are given. They remain in the table after the
 * installing function returns, until something assigns them again. A test that needs its own
 * behaviour for one step therefore sets it after this installation, not before.
 */
#pragma once
// Every step of the pass-step table as a recorder (the forum entry apart,
// which each user of this sets for itself): each call becomes one text,
// "Name" or "Name(arguments)".

#include <functional>
#include <string>
#include <string_view>

#include "passes/pass_steps.h"

namespace kv::test {

// The callback is copied into every hook, so whatever it captures by reference must live as long
// as the hooks can be called.
inline void RecordPassSteps(std::function<void(const std::string&)> record) {
  PassSteps& s = ThePassSteps();
  // The name is kept as a bare pointer, which is sound because the callers below pass string
  // literals.
  auto step = [record](const char* name) { return [record, name](SessionWindow&) { record(name); }; };
  auto text = [record](const char* name) {
    // The view is copied into the text at once, so the record does not depend on the caller's
    // buffer. An empty argument still shows its parentheses, as in "Scrub()".
    return [record, name](SessionWindow&, std::string_view a) { record(std::string(name) + "(" + std::string(a) + ")"); };
  };
  s.setForumOptions = step("SetForumOptions");
  s.getSectionNames = step("GetSectionNames");
  s.setForumSections = text("SetForumSections");
  s.selectSections = text("SelectSections");
  s.fetchWhatsNewItems = step("FetchWhatsNewItems");
  s.scanOrReadWaiting = [record](SessionWindow&, bool scanOnly) {
    record(scanOnly ? "ScanOrReadWaiting(scan)" : "ScanOrReadWaiting(read)");
  };
  s.readNewMessages = text("ReadNewMessages");
  s.getQuickScan = text("GetQuickScan");
  // Every kind other than Get is recorded as CMS.
  s.runRequestFile = [record](SessionWindow&, RequestFileKind k) {
    record(k == RequestFileKind::Get ? "RunRequestFile(GET)" : "RunRequestFile(CMS)");
  };
  s.deleteRequests = step("DeleteRequests");
  s.setHighMessage = text("SetHighMessage");
  s.setHighLatest = step("SetHighLatest");
  s.scrub = text("Scrub");
  s.holdMessage = text("HoldMessage");
  s.changeSubject = text("ChangeSubject");
  s.readActionFma = text("ReadActionFma");
  s.readActionFmb = text("ReadActionFmb");
  // Both flags are spelled out in front of the list: a long scan for new files in libraries "1 2"
  // reads "ScanLibraries(long, new only, 1 2)".
  s.scanLibraries = [record](SessionWindow&, bool longScan, bool newOnly, std::string_view libs) {
    record(std::string("ScanLibraries(") + (longScan ? "long" : "short") + (newOnly ? ", new only" : "") + ", " +
           std::string(libs) + ")");
  };
  s.getAbstracts = step("GetAbstracts");
  s.downloadOne = text("DownloadOne");
  s.downloadOneVu = text("DownloadOneVu");
  s.downloadRequests = step("DownloadRequests");
  s.uploadRequests = step("UploadRequests");
  s.sendForumReplies = step("SendForumReplies");
  s.fetchForumIndex = step("FetchForumIndex");
  s.profilePass = step("ProfilePass");
  s.getAnnouncements = text("GetAnnouncements");
  s.goService = text("GoService");
  s.getWeatherMap = [record](SessionWindow&, int16_t map, int16_t region) {
    record("GetWeatherMap(" + std::to_string(map) + ", " + std::to_string(region) + ")");
  };
  s.captureCommand = text("CaptureCommand");
}

}  // namespace kv::test
