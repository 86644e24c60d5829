/*
 * Checks the path from captured listings to requests: finding a forum's listing files, taking a
 * file name from a listing line, and merging the tagged names into the request files without
 * duplicates.
 */
#include "frontend/requests/listings.h"

#include <gtest/gtest.h>

#include "requests_rig.h"

namespace kv {
namespace {

using testing::RequestsRig;

TEST(Listings, TheForumsScansByLibraryAndKind) {
  RequestsRig rig;
  for (const char* name : {"IBMNET.S12", "IBMNET.S3", "ibmnet.l3", "IBMNET.U3", "IBMNET.SEC", "IBMNET.SX",
                           "OTHER.S1", "IBMNET.DL"})
    rig.dir.Write(name, "x\r\n");
  // Sorted by number, so 3 comes before 12 although "S12" sorts first as text. SEC and SX have no
  // number after the S and are left out.
  std::vector<ListingFile> shorts = ListingFiles(rig.Forum(), "S");
  ASSERT_EQ(shorts.size(), 2u);
  EXPECT_EQ(shorts[0].library, "3");
  EXPECT_EQ(shorts[1].library, "12");
  EXPECT_EQ(shorts[1].path, rig.dir / "IBMNET.S12");
  // Each letter of the argument is a kind to accept. The match ignores case, but the path keeps
  // the spelling found on disk.
  std::vector<ListingFile> longs = ListingFiles(rig.Forum(), "LU");
  ASSERT_EQ(longs.size(), 2u);
  EXPECT_EQ(longs[0].kind, 'L');
  EXPECT_EQ(longs[0].path, rig.dir / "ibmnet.l3");
  EXPECT_EQ(longs[1].kind, 'U');
}

TEST(Listings, FileNamesAtTheStartOfALine) {
  const struct {
    const char* line;
    const char* name;
  } cases[] = {
      {"PROG.ZIP/Bin    Bytes: 12345", "PROG.ZIP"},
      {"  readme.txt  12-Mar-94", "readme.txt"},
      {"NOEXT/Bin  Bytes: 9", "NOEXT"},
      {"Library 3 files", ""},
      {"[76702,1234]", ""},
      {"12-Mar-94", ""},
      {"A.B.C", ""},
      {"TOOLONGNAME.ZIP", ""},
      {"", ""},
      {"../ETC", ""},
  };
  // NOEXT counts as a name because "/Bin" follows it, while the plain word "Library" does not.
  // TOOLONGNAME has 11 characters before its dot.
  for (const auto& c : cases) EXPECT_EQ(ListedFileName(c.line), c.name) << c.line;
}

TEST(Listings, TaggedFilesJoinTheRequestsOnce) {
  RequestsRig rig;
  ASSERT_TRUE(WriteDownloadRequests(rig.Forum(), {{"1", "OLD.ZIP", "keep.zip"}}).ok);
  ASSERT_TRUE(TagDownloads(rig.Forum(), "03", {"A.ZIP", "B.ZIP"}).ok);
  // "03" and "3" are the same library and a.zip matches A.ZIP, so this call adds nothing: one old
  // request and two new ones make three, in their original order.
  ASSERT_TRUE(TagDownloads(rig.Forum(), "3", {"a.zip"}).ok);
  std::vector<DownloadRequest> back = rig.PassDownloads();
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].localFile, "keep.zip");
  EXPECT_EQ(back[1].library, "3");
  EXPECT_EQ(back[2].serviceFile, "B.ZIP");
  ASSERT_TRUE(TagAbstracts(rig.Forum(), "3", {"A.ZIP"}).ok);
  ASSERT_EQ(rig.PassAbstracts().size(), 1u);
  EXPECT_EQ(rig.BitsOnDisk(), kPendingDownloads | kPendingAbstracts);
}

}  // namespace
}  // namespace kv
