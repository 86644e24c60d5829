#include "session/session_context.h"

namespace kv {

namespace {

SessionContext* gSession = nullptr;

}  // namespace

SessionContext::SessionContext() = default;
SessionContext::~SessionContext() = default;

SessionContext& TheSession() {
  if (gSession) return *gSession;
  static SessionContext builtIn;
  return builtIn;
}

SessionContext* SetSession(SessionContext* session) {
  SessionContext* previous = gSession;
  gSession = session;
  return previous;
}

}  // namespace kv
