#pragma once
// The pending-work test of a forum, shared by both programs: one-shot
// requests in the record, request files in the forum's directory, and a
// missing SEC file (the section and library names must still be fetched).

#include <array>
#include <string_view>

#include "datafiles/forum_record.h"

namespace kv {

// The work-file extensions that mean pending work, in the order they are tried.
inline constexpr std::array<std::string_view, 9> kPendingExtensions = {"CLS", "CMS", "DL",  "DLT", "GET",
                                                                      "REP", "SO",  "SLR", "UL"};

// False for no forum.
bool ForumHasWork(const ForumRecord* forum);

}  // namespace kv
