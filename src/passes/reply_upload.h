#pragma once
// The forum reply upload: the current forum's pending replies (its REP
// file) posted one after the other in the service's editor, new messages
// with their recipient, subject and section, replies to messages, and
// replies that leave the editor as mail.
//
// After each reply sent, the resume mark (the FLG file) records where the
// next one begins, so a run that breaks off never posts the same replies
// again the next time, while the REP file stays as it was. The mark covers
// only an unbroken run of sent replies from the file's start. A reply whose
// editor never opened is never sent to the forum's prompt: it is read past,
// and at the end the REP file is written anew with only the replies not
// sent (its pending bit stays). When all were sent the REP file is copied
// to the saved copies when the forum asks for it, deleted, its pending bit
// cleared and the mark deleted.
//
// At least once, never lost: a reply whose post the service took but whose
// answer never came back (the line dropped just then) is posted again by
// the next run.

#include <string>
#include <string_view>

namespace kv {

class SessionWindow;

void SendForumReplies(SessionWindow& w);

// The number the service gave a post: the text after "Message #" in its
// answer, up to the blank after the number (at most 10 characters); empty
// when no blank follows it or there is no "Message #".
std::string PostedNumber(std::string_view answer);

}  // namespace kv
