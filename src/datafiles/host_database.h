#pragma once
// HOSTS.DB in the data directory: the loaded host list and its default node.
// Nothing may keep a HostRecord pointer across LoadHosts: a reload replaces
// every node.

#include <list>
#include <string>
#include <string_view>

#include "datafiles/host_record.h"

namespace kv {

inline constexpr std::string_view kHostsFileName = "HOSTS.DB";

using HostNodeList = std::list<HostRecord>;

// The loaded hosts, in file order. Maintenance code may add, change and
// remove nodes and then call SaveHosts.
HostNodeList& HostList();
// The host of the last loaded record with IsDefault set; nullptr for none.
HostRecord* CurrentHost();
void SetCurrentHost(HostRecord* host);

std::string HostsPath();

// Where files from the current host land: its download directory, or its
// host directory when that is empty (never the root); empty without a host.
std::string CurrentDownloadDir();

// Start-up: the data directory from the configuration's DataDir (the current
// directory when that is empty), an empty list, then LoadHosts.
void InitHostDatabase();
void ClearHostNodes();
// (Re)loads HOSTS.DB; true only when the whole file was read. When the file
// cannot be opened the list stays as it was; otherwise the records read
// before a failure stay loaded.
bool LoadHosts();
// Replaces HOSTS.DB with the list atomically (a new file gets mode 0600: it
// holds the scrambled passwords). An empty list deletes the file; the result
// is then whether the delete succeeded.
bool SaveHosts();

}  // namespace kv
