#pragma once
// The resume mark of a forum's reply upload (its FLG file): exactly 4 bytes,
// a signed 32-bit little-endian offset into the REP file just after the end
// line of the last reply sent completely.

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

inline constexpr size_t kResumeMarkSize = 4;

std::string ResumeMarkBytes(int32_t offset);

// Writes the mark through a temporary file and a rename, so a torn write
// never leaves a wrong offset behind. The DOS error; a negative offset is
// refused (11).
int WriteResumeMark(std::string_view flgPath, int64_t offset);

// Where the upload resumes: the mark's offset when the FLG file exists, is
// exactly 4 bytes long, was changed after the REP file (to the file
// system's full resolution, not DOS's two seconds) and the offset is a
// reply boundary of the REP file as it is now: its start, its end, or just
// after an end line. Otherwise -1 (start at the beginning): a mark that
// does not fit the file would skip or cut a reply.
int32_t ReadResumeMark(std::string_view flgPath, std::string_view repPath);

}  // namespace kv
