/*
 * Sets up the global host and forum lists with one entry apiece, both pointing at the same
 * temporary folder, and empties them again on destruction. The list is saved to disk at once, so a
 * later reload has a record to find. Most of the readers go through EachLine, which opens a work
 * file and hands its lines to a parser; lines parsed as Use are collected, the rest dropped.
 * Expectations inside the helpers fail the running test themselves.
 */
#pragma once
// One host whose FORUMS.DB holds one forum "IBMNET" with its work files in a
// scratch folder, and the readers the online program uses on them, so a
// test can read back what a writer or a screen wrote.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafiles/forum_database.h"
#include "datafiles/host_database.h"
#include "passes/request_lines.h"
#include "passes/work_files.h"
#include "shared/formats/line_reader.h"
#include "testutil/temp_dir.h"

namespace kv::testing {

class RequestsRig {
 public:
  RequestsRig() {
    ClearHostNodes();
    HostRecord& host = HostList().emplace_back();
    host.SetIsDefault(true);
    host.SetHostDir(dir.path());
    SetCurrentHost(&host);
    ClearForumNodes();
    ForumNode& f = ForumNodeList().emplace_back();
    f.SetForumId("IBMNET");
    f.SetForumDir(dir.path());
    EXPECT_TRUE(SaveForumList());
    SetCurrentForum(&ForumNodeList().front());
  }
  ~RequestsRig() {
    ClearForumNodes();
    ClearHostNodes();
  }

  ForumNode& Forum() { return ForumNodeList().front(); }
  // The pending bits as FORUMS.DB holds them.
  uint16_t BitsOnDisk() {
    // Copied before the reload, so the lookup does not lean on the old record. The current forum
    // is then set to the record found afterwards.
    const std::string id = Forum().ForumId();
    EXPECT_TRUE(LoadForums());
    ForumNode* f = FindForum(id);
    EXPECT_NE(f, nullptr);
    SetCurrentForum(f);
    // The expectation above does not stop the function, so a forum that is gone yields 0xFFFF
    // instead of a null dereference.
    return f ? f->PendingFlags() : 0xFFFF;
  }
  bool Exists(const std::string& name) const { return FileExists(dir / name); }

  // The pass's readers over the forum's files.
  std::vector<DownloadRequest> PassDownloads() {
    std::vector<DownloadRequest> out;
    EachLine("IBMNET.DL", [&](const TextLine& l) {
      DownloadRequest r;
      std::string why;
      const LineUse use = ParseDownloadLine(l, r, why);
      EXPECT_NE(use, LineUse::Bad) << why;
      if (use == LineUse::Use) out.push_back(r);
    });
    return out;
  }
  std::vector<AbstractRequest> PassAbstracts() {
    std::vector<AbstractRequest> out;
    EachLine("IBMNET.SLR", [&](const TextLine& l) {
      AbstractRequest r;
      std::string why;
      const LineUse use = ParseAbstractLine(l, r, why);
      EXPECT_NE(use, LineUse::Bad) << why;
      if (use == LineUse::Use) out.push_back(r);
    });
    return out;
  }
  std::vector<UploadRecord> PassUploads() {
    std::vector<UploadRecord> out;
    LineReader lines;
    EXPECT_EQ(lines.Open(dir / "IBMNET.UL"), 0);
    UploadRecord r;
    std::string why;
    RecordRead got;
    // Upload records span lines, so this reader pulls them itself; stopping on anything but End
    // fails with the reason.
    while ((got = NextUploadRecord(lines, r, why)) == RecordRead::Record) {
      EXPECT_TRUE(r.Complete());
      out.push_back(r);
    }
    EXPECT_EQ(got, RecordRead::End) << why;
    return out;
  }
  std::vector<GetLine> PassCommands(const std::string& name) {
    std::vector<GetLine> out;
    EachLine(name, [&](const TextLine& l) {
      GetLine g = ClassifyGetLine(l);
      EXPECT_NE(g.use, LineUse::Bad) << g.reason;
      if (g.use == LineUse::Use) out.push_back(g);
    });
    return out;
  }
  std::vector<std::string> PassWhatsNew() {
    std::vector<std::string> out;
    EachLine("WHATSNEW.GET", [&](const TextLine& l) {
      std::string item, why;
      // Unlike the other readers, a Bad line is skipped here without failing the test.
      if (ParseWhatsNewLine(l, item, why) == LineUse::Use) out.push_back(item);
    });
    return out;
  }

  testutil::TempDir dir;

 private:
  template <typename F>
  void EachLine(const std::string& name, F f) {
    LineReader lines;
    // A fatal assertion leaves only this function: the caller still returns, with an empty vector.
    ASSERT_EQ(lines.Open(dir / name), 0) << name;
    TextLine l;
    while (lines.Next(l)) {
      EXPECT_TRUE(l.terminated) << name << ": a line without CR LF";
      f(l);
    }
    EXPECT_EQ(lines.Error(), 0);
  }
};

}  // namespace kv::testing
