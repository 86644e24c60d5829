/*
 * Edits the general configuration on a working copy and translates the video adapter's byte to and
 * from a place in a list. EditGeneralConfig binds the fields to the copy, lets FormPages run the
 * form and hands the copy back only when it was accepted. The number of a field is its place in
 * the order of the binding calls and also picks its hint, so a field added or moved needs the same
 * change in kHints. The three adapter functions depend on one list layout: detection, the known
 * adapters, then an entry for an unknown value.
 */
#include "frontend/config_screens.h"

#include "frontend/form_pages.h"
#include "frontend/modules.h"

namespace kv {

namespace {

constexpr int kLeft = 2;
constexpr int kRight = 42;
// The last field stands on row 12 and the form is 15 rows high, so the hint has a row of its own
// below the fields.
constexpr int kHintRow = 14;

// What each field is for, shown under the form while it is current.
constexpr std::string_view kHints[] = {
    "Where HOSTS.DB, EXTRN.DB, ADDRBOOK.DB and the forum index are kept",
    "Where a picture saved online goes when its name has no directory",
    "Where printing goes: a port, the spooler (PRN), a file, or KVPRN",
    "Port check: 0 none, 1 ready, 2 paper and errors, 3 busy and paper, 4 any",
    "Text sent to the printer before each print job",
    "Text sent to the printer after each print job",
    "A form feed after each print job",
    "The picture adapter; detect finds it at every start",
    "Pictures of 378 x 240 shown at double size",
    "Monochrome attributes",
    "43 or 50 lines, as many as the terminal shows",
    "The mouse pointer as a solid block",
    "The sound cues of both programs",
    "Quit asks before Kivra ends",
    "The brief log-on dialogue of the online processor",
    "The size of the editor's buffer, 2000 to 16000 bytes",
};

std::vector<std::string> Names(auto const& list) {
  std::vector<std::string> out;
  for (std::string_view n : list) out.emplace_back(n);
  return out;
}

}  // namespace

// A value with no name gets an entry of its own, so the form can show it and keep it. With eleven
// names, 20 adds "Other (20)" at index 12.
std::vector<std::string> AdapterChoices(uint8_t value) {
  std::vector<std::string> out = {std::string(kDetectAdapterName)};
  for (std::string_view n : kVideoAdapterNames) out.emplace_back(n);
  if (value != kDetectVideoAdapter && value >= kVideoAdapterNames.size())
    out.push_back("Other (" + std::to_string(value) + ")");
  return out;
}

// Detection takes index 0, so each known adapter stands one place after its value: 4 is at index
// 5. An unknown value gives 12, the place of the extra entry.
int AdapterIndex(uint8_t value) {
  if (value == kDetectVideoAdapter) return 0;
  if (value < kVideoAdapterNames.size()) return value + 1;
  return static_cast<int>(kVideoAdapterNames.size()) + 1;
}

// The reverse of AdapterIndex: index 5 gives 4 again. The extra entry has no value of its own in
// the list, so the old one is returned for it.
uint8_t AdapterValue(int index, uint8_t old) {
  if (index == 0) return kDetectVideoAdapter;
  if (index <= static_cast<int>(kVideoAdapterNames.size())) return static_cast<uint8_t>(index - 1);
  return old;
}

bool EditGeneralConfig(ConfigRecord& config) {
  // The fields write here while the form runs, so giving up needs no undoing.
  ConfigRecord work = config;
  using C = ConfigRecord;
  FormPages pages(" General configuration ", 70, 15);
  FormPage& p = pages.AddPage();
  FormModel& m = p.Model();
  BindText(m, "Data directory:     ", 1, kLeft, 80, 48, work, &C::DataDir, &C::SetDataDir);
  BindText(m, "Picture directory:  ", 2, kLeft, 80, 48, work, &C::GifDir, &C::SetGifDir);
  BindByteChoice(m, "Printer port:       ", 4, kLeft, Names(kPrinterPortNames), work, &C::PrinterPort,
                 &C::SetPrinterPort);
  BindNumber(m, "Printer check mode:    ", 4, kRight, 0, 4, work, &C::PrinterCheck, &C::SetPrinterCheck);
  BindText(m, "Printer set-up:     ", 5, kLeft, 20, 20, work, &C::PrinterSetup, &C::SetPrinterSetup);
  BindText(m, "Printer reset:      ", 6, kLeft, 20, 20, work, &C::PrinterReset, &C::SetPrinterReset);
  BindFlag(m, "Form feed after job:   ", 6, kRight, work, &C::FormFeedAfter, &C::SetFormFeedAfter);
  // The value from before the edit is kept for both the list and the setter. Starting from 20, a
  // user who picks Trident and then goes back to "Other (20)" gets 20 again, although the copy
  // held 3 in between.
  const uint8_t adapter = work.VideoAdapter();
  m.AddChoice("Video adapter:      ", 8, kLeft, AdapterChoices(adapter), [&work] { return AdapterIndex(work.VideoAdapter()); },
              [&work, adapter](int index) {
                const uint8_t v = AdapterValue(index, adapter);
                if (work.VideoAdapter() != v) work.SetVideoAdapter(v);
              });
  BindByteFlag(m, "Double small pictures: ", 8, kRight, work, &C::GifDisplayOption, &C::SetGifDisplayOption);
  BindFlag(m, "Monochrome:         ", 9, kLeft, work, &C::MonoDisplay, &C::SetMonoDisplay);
  BindFlag(m, "Extended lines:        ", 9, kRight, work, &C::ExtendedLines, &C::SetExtendedLines);
  BindFlag(m, "Block mouse cursor: ", 10, kLeft, work, &C::BlockMouseCursor, &C::SetBlockMouseCursor);
  BindFlag(m, "Sound:                 ", 10, kRight, work, &C::SoundOn, &C::SetSoundOn);
  BindFlag(m, "Confirm exit:       ", 11, kLeft, work, &C::ConfirmExit, &C::SetConfirmExit);
  BindFlag(m, "Brief log-on:          ", 11, kRight, work, &C::BriefLogOn, &C::SetBriefLogOn);
  BindNumber(m, "Editor buffer size: ", 12, kLeft, kMinEditBufferSize, kMaxEditBufferSize, work, &C::EditBufferSize,
             &C::SetEditBufferSize);
  p.SetFieldChangedHook([&p](int field) {
    std::string hint = field >= 0 && field < static_cast<int>(std::size(kHints)) ? std::string(kHints[field]) : "";
    // Padded to the form's width so that a short hint wipes a longer one before it. A field number
    // outside the table gives a blank row.
    hint.resize(static_cast<size_t>(p.Width() - 2), ' ');
    p.WriteText(kHintRow, kLeft, hint, p.Attr(kEmphasisPair));
  });

  // Still the old directories, as the caller's record is not touched before the form is accepted.
  // They tell below which ones were typed anew.
  const std::string dataDir = config.DataDir(), gifDir = config.GifDir();
  const bool accepted = pages.Run([&] {
    // A directory typed anew may be made now; one left alone is not asked about.
    if (work.DataDir() != dataDir && !OfferDirectory(work.DataDir())) return false;
    if (work.GifDir() != gifDir && !OfferDirectory(work.GifDir())) return false;
    return true;
  });
  if (!accepted) return false;
  config = work;
  // The data files were found at start; the next start looks in the new place.
  if (config.DataDir() != dataDir) PopupMessage("The new data directory is used from the next start of Kivra");
  return true;
}

}  // namespace kv
