#pragma once
// The profile pass (pass mode /PP): the mail options (the user's own
// address, retained mail, the full-screen editor off), the system-wide
// profile as one fixed dialogue through the service's profile menus, then
// the forum index.

namespace kv {

class SessionWindow;

void ProfilePass(SessionWindow& w);

}  // namespace kv
