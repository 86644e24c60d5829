/*
 * Creates the built-in session on first use and swaps the installed pointer, whose previous value
 * lets callers nest and restore.
 */
#include "session/session_context.h"

namespace kv {

SessionContext::SessionContext() = default;
SessionContext::~SessionContext() = default;

SessionContext& detail::BuiltInSession() {
  static SessionContext builtIn;
  return builtIn;
}

SessionContext* SetSession(SessionContext* session) {
  SessionContext* previous = detail::gSession;
  detail::gSession = session;
  return previous;
}

}  // namespace kv
