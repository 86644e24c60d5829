/*
 * Checks the directory picker by running Choose over a temporary tree with scripted keys. Choose
 * takes a path with a mask and works on the caller's string: a chosen file replaces it, while Esc
 * leaves it alone. The keys must be queued before the call, because Choose reads them until the
 * list ends.
 */
#include "platform/kit/dirlist.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/kit/commands.h"
#include "testutil/screen_rig.h"
#include "testutil/temp_dir.h"

namespace kv {
namespace {

using testutil::ScreenRig;
using testutil::TempDir;

TEST(DirList, ListsDirectoriesFirstThenMatchingFiles) {
  ScreenRig rig;
  TempDir dir;
  dir.Write("b.txt", "");
  dir.Write("a.txt", "");
  dir.Write("c.doc", "");
  std::filesystem::create_directory(dir / "sub");
  dir.Write("sub/inner.txt", "");
  DirList list({20, 6, 60, 19}, ColourPairs());
  std::string mask = dir / "*.txt";
  rig.Keys("<Esc>");
  EXPECT_EQ(list.Choose(mask), kCmdQuit);
  EXPECT_EQ(mask, dir / "*.txt");  // left alone
  EXPECT_EQ(list.Entries(), (std::vector<std::string>{"../", "sub/", "a.txt", "b.txt"}));
}

TEST(DirList, WalksIntoADirectoryAndChoosesAFile) {
  ScreenRig rig;
  TempDir dir;
  dir.Write("top.txt", "");
  std::filesystem::create_directory(dir / "sub");
  dir.Write("sub/inner.txt", "");
  DirList list({20, 6, 60, 19}, ColourPairs());
  std::string mask = dir / "*.txt";
  // Entries at first are ../, sub/, top.txt, so one Down reaches sub/; inside it they are ../,
  // inner.txt.
  rig.Keys("<Down><Enter><Down><Enter>");  // sub/, then inner.txt after ../
  EXPECT_EQ(list.Choose(mask), 0);
  EXPECT_EQ(mask, dir / "sub/inner.txt");
  EXPECT_FALSE(list.List().IsShown());
}

TEST(DirList, ParentEntryLeadsBackUp) {
  ScreenRig rig;
  TempDir dir;
  dir.Write("top.txt", "");
  std::filesystem::create_directory(dir / "sub");
  DirList list({20, 6, 60, 19}, ColourPairs());
  // No file matches in sub, so Enter falls on ../ and the *.txt mask carries over to the parent.
  std::string mask = dir / "sub/*.txt";
  rig.Keys("<Enter><End><Enter>");  // ../ then the last entry, top.txt
  EXPECT_EQ(list.Choose(mask), 0);
  EXPECT_EQ(mask, dir.path() + "/top.txt");
}

TEST(DirList, AWindowThatCannotBeMadeGivesItsStatus) {
  ScreenRig rig;
  // Right column 90 lies beyond the 80-column screen.
  DirList list({20, 6, 90, 19}, ColourPairs());
  std::string mask = "*.*";
  EXPECT_EQ(list.Choose(mask), kKitErrBadWindow);
}

}  // namespace
}  // namespace kv
