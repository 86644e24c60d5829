#pragma once
// The steps the pass drivers and the script commands call, one slot each.
//
// A driver or a script command never calls a step directly: it calls the
// step's slot here, so a test can record the order of a forum visit. Each
// slot's default is the real step (pass_steps.cpp); a test may put a
// recorder in its place.
//
// The table lives in the session context's pass state, so each session (a
// test rig's among them) starts from the defaults.

#include <cstdint>
#include <functional>
#include <string_view>

#include "passes/forum_entry.h"

namespace kv {

class SessionWindow;

// Which request file RunRequestFile carries out.
enum class RequestFileKind : uint8_t { Get, Cms };

struct PassSteps {
  PassSteps();

  using Step = std::function<void(SessionWindow&)>;
  using TextStep = std::function<void(SessionWindow&, std::string_view)>;

  // Forum entry and navigation.
  std::function<EntryResult(SessionWindow&, std::string_view forumId)> goForum;
  Step setForumOptions;
  Step getSectionNames;
  TextStep setForumSections;  // sections
  TextStep selectSections;    // sections

  // Message retrieval.
  Step fetchWhatsNewItems;
  std::function<void(SessionWindow&, bool scanOnly)> scanOrReadWaiting;
  TextStep readNewMessages;  // sections
  TextStep getQuickScan;     // sections
  std::function<void(SessionWindow&, RequestFileKind)> runRequestFile;

  // Message maintenance.
  Step deleteRequests;
  TextStep setHighMessage;  // message number
  Step setHighLatest;
  TextStep scrub;
  TextStep holdMessage;
  TextStep changeSubject;
  TextStep readActionFma;
  TextStep readActionFmb;

  // Libraries and file transfers.
  std::function<void(SessionWindow&, bool longScan, bool newOnly, std::string_view libraries)> scanLibraries;
  Step getAbstracts;
  TextStep downloadOne;    // one download request line
  TextStep downloadOneVu;  // one download request line, the VU form
  Step downloadRequests;
  Step uploadRequests;

  // Forum replies.
  Step sendForumReplies;

  // Services.
  Step fetchForumIndex;
  Step profilePass;
  TextStep getAnnouncements;  // comma list of numbers
  TextStep goService;         // service name
  std::function<void(SessionWindow&, int16_t map, int16_t region)> getWeatherMap;
  TextStep captureCommand;
};

// The table of the session context's run.
PassSteps& ThePassSteps();

}  // namespace kv
