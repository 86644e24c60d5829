/*
 * Runs the DOS-style file layer against real files: names found whatever their case, errors given
 * as DOS numbers with 0 for success, whole files replaced, and access by record or by byte. A
 * typical test puts files in a temporary directory, calls the layer with a differently cased name,
 * and then checks both the returned number and what is left on the disk. ModeOf and EntriesIn look
 * at the disk directly and not through the layer, so a changed mode or a leftover file cannot be
 * hidden by it.
 */
#include "platform/dos/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "testutil/temp_dir.h"

namespace kv {
namespace {

using testutil::TempDir;

// The mask drops the file type but keeps the set-id and sticky bits along with the permissions, so
// an unexpected special bit also fails a comparison.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Counts entries of every kind, hidden ones included, so a temporary file left behind shows
// whatever its name is.
int EntriesIn(const std::string& dir) {
  int n = 0;
  for (auto it = std::filesystem::directory_iterator(dir); it != std::filesystem::directory_iterator(); ++it) ++n;
  return n;
}

// Many errno values share one DOS number: a process out of descriptors (EMFILE) and a full system
// table (ENFILE) both give 4, while a full disk, a used-up quota, an I/O error and a file too big
// all give 101.
TEST(DosErrors, ErrnoMapsToDosNumbers) {
  struct Case {
    int err, dos;
  } cases[] = {{0, 0},         {ENOENT, 2},       {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {EMFILE, 4},
               {ENFILE, 4},    {EACCES, 5},       {EPERM, 5},   {EROFS, 5},        {EISDIR, 5},
               {ENOMEM, 8},    {ENOEXEC, 11},     {ENOSPC, 101}, {EDQUOT, 101},    {EIO, 101},
               {EFBIG, 101},   {EBUSY, 5},        {EEXIST, 5}};
  for (const auto& c : cases) EXPECT_EQ(DosErrorFromErrno(c.err), c.dos) << "errno " << c.err;
}

TEST(DosNames, AddDirSep) {
  // An empty name must stay empty: with a separator added, a path relative to the current
  // directory would become one at the root.
  EXPECT_EQ(AddDirSep(""), "");
  EXPECT_EQ(AddDirSep("/"), "/");
  EXPECT_EQ(AddDirSep("data"), "data/");
  EXPECT_EQ(AddDirSep("data/"), "data/");
}

TEST(DosNames, ResolvesEachComponentIgnoringCase) {
  TempDir t;
  ASSERT_EQ(MakeDirectory(t / "Forums"), 0);
  t.Write("Forums/mypass.scr", "x");
  t.Write("KIVRA.CFG", "c");

  EXPECT_EQ(ResolveDosName(t / "KIVRA.CFG"), t / "KIVRA.CFG");            // exact first
  EXPECT_EQ(ResolveDosName(t / "FORUMS/MYPASS.SCR"), t / "Forums/mypass.scr");
  EXPECT_EQ(ResolveDosName(t / "forums/MyPass.Scr"), t / "Forums/mypass.scr");
  EXPECT_EQ(ResolveDosName(t / "FORUMS/NOPE.SCR"), t / "FORUMS/NOPE.SCR");   // missing: unchanged
  // For a file to be created, the directory takes its spelling from the disk and a new last part
  // keeps the spelling asked for: FORUMS/NEW.REP becomes Forums/NEW.REP. If a file already matches
  // by case, as in the next line, its spelling is used.
  EXPECT_EQ(ResolveDosNameForCreate(t / "FORUMS/NEW.REP"), t / "Forums/NEW.REP");
  EXPECT_EQ(ResolveDosNameForCreate(t / "kivra.cfg"), t / "KIVRA.CFG");
  EXPECT_TRUE(FileExists(t / "forums/MYPASS.SCR"));
  // The name does resolve to the directory Forums, but a directory does not count as a file.
  EXPECT_FALSE(FileExists(t / "FORUMS"));
  EXPECT_TRUE(IsDirectory(t / "FORUMS"));
  EXPECT_EQ(FileSizeOf(t / "FORUMS/MYPASS.SCR"), 1);
  // A missing file gives -1, which sets it apart from an empty one of size 0.
  EXPECT_EQ(FileSizeOf(t / "FORUMS/NOPE"), -1);
}

TEST(DosNames, AmbiguousMatchIsNotGuessed) {
  TempDir t;
  t.Write("hosts.db", "a");
  t.Write("Hosts.db", "b");
  // Two files match equally well, so the name comes back unchanged; as no file is spelled that
  // way, it then counts as missing.
  EXPECT_EQ(ResolveDosName(t / "HOSTS.DB"), t / "HOSTS.DB");
  EXPECT_FALSE(FileExists(t / "HOSTS.DB"));
  EXPECT_EQ(ResolveDosName(t / "hosts.db"), t / "hosts.db");  // the exact name still wins
}

TEST(DosNames, ResolvesRelativeToTheCurrentDirectory) {
  TempDir t;
  std::string before = CurrentDirectory();
  t.Write("Extrn.Db", "e");
  ASSERT_EQ(ChangeDirectory(t.path()), 0);
  // The answer stays relative, with no directory put in front of it.
  EXPECT_EQ(ResolveDosName("EXTRN.DB"), "Extrn.Db");
  EXPECT_TRUE(FileExists("EXTRN.DB"));
  // The current directory is shared by the whole process, so it is put back before the temporary
  // directory goes away and other tests run.
  ASSERT_EQ(ChangeDirectory(before), 0);
  EXPECT_EQ(ChangeDirectory(t / "missing"), kDosPathNotFound);
}

TEST(DosNames, RemoveRenameAndMakeDirectoryErrors) {
  TempDir t;
  t.Write("a.txt", "a");
  t.Write("b.txt", "b");
  EXPECT_EQ(RemoveFile(t / "missing.txt"), kDosFileNotFound);
  // A missing file in an existing directory and a missing directory give different errors, as the
  // two lines here show.
  EXPECT_EQ(RemoveFile(t / "nodir/x.txt"), kDosPathNotFound);
  // B.TXT is matched to the existing b.txt, so the rename is refused; otherwise two names
  // differing only in case would stand side by side.
  EXPECT_EQ(RenameFile(t / "a.txt", t / "B.TXT"), kDosAccessDenied);  // target exists
  EXPECT_EQ(t.Read("b.txt"), "b");
  // Here the target matches the source itself, which must not count as a target that is in the
  // way.
  EXPECT_EQ(RenameFile(t / "a.txt", t / "A.TXT"), 0);                 // case change of one file
  EXPECT_EQ(t.Read("A.TXT"), "a");
  EXPECT_EQ(RenameFile(t / "a.txt", t / "C.TXT"), 0);                 // found by case
  EXPECT_EQ(t.Read("C.TXT"), "a");
  EXPECT_EQ(RenameFile(t / "gone", t / "D.TXT"), kDosFileNotFound);
  EXPECT_EQ(MakeDirectory(t / "Sub"), 0);
  EXPECT_EQ(MakeDirectory(t / "SUB"), kDosAccessDenied);
  EXPECT_EQ(RemoveFile(t / "sub"), kDosAccessDenied);
  EXPECT_EQ(RemoveFile(t / "c.txt"), 0);
  EXPECT_FALSE(FileExists(t / "C.TXT"));
}

TEST(ReplaceFile, CreatesNewFileWithCreateModeAndKeepsOldMode) {
  TempDir t;
  ASSERT_EQ(ReplaceFile(t / "HOSTS.DB", std::string_view("secret"), 0600), 0);
  EXPECT_EQ(t.Read("HOSTS.DB"), "secret");
  EXPECT_EQ(ModeOf(t / "HOSTS.DB"), 0600u);

  // An existing file with an unusual mode: the call below passes no mode, so 0751 can only come
  // from the file being replaced.
  t.Write("run.sh", "old");
  ::chmod((t / "run.sh").c_str(), 0751);
  Bytes data = {'n', 0xCC, 0xB9, 0};
  ASSERT_EQ(ReplaceFile(t / "run.sh", data), 0);
  EXPECT_EQ(ModeOf(t / "run.sh"), 0751u);
  // The length is given because the data ends in a zero byte, which a plain C string would lose.
  EXPECT_EQ(t.Read("run.sh"), std::string("n\xCC\xB9\0", 4));
  EXPECT_EQ(EntriesIn(t.path()), 2);  // no temporary left behind
}

TEST(ReplaceFile, RewritesTheExistingFileWhateverItsCase) {
  TempDir t;
  t.Write("kivra.cfg", "old");
  ASSERT_EQ(ReplaceFile(t / "KIVRA.CFG", std::string_view("new")), 0);
  EXPECT_EQ(t.Read("kivra.cfg"), "new");
  // A count of one shows that no second file named KIVRA.CFG was made beside the old one.
  EXPECT_EQ(EntriesIn(t.path()), 1);
}

TEST(ReplaceFile, FollowsALinkAndKeepsIt) {
  TempDir t;
  t.Write("real.cfg", "old");
  // The link's text is relative, so it has to be followed from the directory of the link and not
  // from the current one. Moving a new file onto the link's own name would turn the link into a
  // plain file and leave real.cfg old.
  ASSERT_EQ(::symlink("real.cfg", (t / "KIVRA.CFG").c_str()), 0);
  ASSERT_EQ(ReplaceFile(t / "KIVRA.CFG", std::string_view("new")), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(t / "KIVRA.CFG"));
  EXPECT_EQ(t.Read("real.cfg"), "new");
}

TEST(ReplaceFile, FailedWriteLeavesOldFileIntact) {
  TempDir t;
  t.Write("FORUMS.DB", "the old forum list");
  // A file size limit makes the kernel refuse the write, even for root.
  struct sigaction ignore {}, old {};
  // By default SIGXFSZ ends the process. When it is ignored, the write past the limit fails with
  // EFBIG instead, which maps to 101.
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &old), 0);
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  // Only the soft limit is lowered, so it can be raised again without privileges. The 100 bytes
  // written below go past a limit of 8.
  small.rlim_cur = 8;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  int rc = ReplaceFile(t / "FORUMS.DB", std::string(100, 'x'));
  // The limit is lifted before the results are checked, because it applies to every file this
  // process writes, test output included.
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
  ::sigaction(SIGXFSZ, &old, nullptr);

  EXPECT_EQ(rc, kDosWriteFailed);
  EXPECT_EQ(t.Read("FORUMS.DB"), "the old forum list");
  EXPECT_EQ(EntriesIn(t.path()), 1);
}

TEST(ReplaceFile, RefusesADirectoryAndAMissingDirectory) {
  TempDir t;
  ASSERT_EQ(MakeDirectory(t / "D"), 0);
  EXPECT_EQ(ReplaceFile(t / "D", std::string_view("x")), kDosAccessDenied);
  EXPECT_EQ(ReplaceFile(t / "nodir/F", std::string_view("x")), kDosPathNotFound);
  // The only entry is D, so neither refused call left anything behind.
  EXPECT_EQ(EntriesIn(t.path()), 1);
}

TEST(ReadWholeFile, ReadsBytesAndReportsMissing) {
  TempDir t;
  // The bytes include a zero and 0x1A, which ends a text for TextReader; reading a whole file must
  // stop at neither.
  t.Write("b.bin", std::string("\x00\xFF\x1A", 3));
  Bytes data;
  ASSERT_EQ(ReadWholeFile(t / "B.BIN", data), 0);
  EXPECT_EQ(data, (Bytes{0x00, 0xFF, 0x1A}));
  EXPECT_EQ(ReadWholeFile(t / "none", data), kDosFileNotFound);
  // The three bytes of the earlier read are gone, so a caller that misses the error does not work
  // on old data.
  EXPECT_TRUE(data.empty());
  EXPECT_EQ(ReadWholeFile(t.path(), data), kDosAccessDenied);
}

// Every way of opening a file only to read it takes regular files only: a
// device or a pipe may never end (and a pipe would keep the open waiting).
TEST(Inputs, WhatIsNoFileIsNeverRead) {
  TempDir t;
  ASSERT_EQ(MakeDirectory(t / "D"), 0);
  ASSERT_EQ(::mkfifo((t / "P").c_str(), 0644), 0);
  t.Write("F", "text\r\n");
  struct Case {
    std::string path;
    int error;
    std::string problem;
  } cases[] = {
      {"/dev/zero", kDosAccessDenied, "is a character device, not a file"},
      {t / "D", kDosAccessDenied, "is a directory, not a file"},
      {t / "P", kDosAccessDenied, "is a pipe, not a file"},
      {t / "none", kDosFileNotFound, ""},
      {t / "f", 0, ""},
  };
  // The four ways of opening a file must agree on the error for each path. The 4-byte record file
  // also opens the 6-byte F, so a size that is no multiple of the record is no error at opening.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Bytes data;
    EXPECT_EQ(ReadWholeFile(c.path, data), c.error);
    ByteFile b;
    EXPECT_EQ(b.Open(c.path, false), c.error);
    RecordFile r(4);
    EXPECT_EQ(r.Open(c.path, false), c.error);
    TextReader text;
    EXPECT_EQ(text.Open(c.path), c.error);
    // The text is empty for a missing file just as for a good one, so an empty answer does not
    // prove that the file can be opened.
    EXPECT_EQ(InputFileProblem(c.path), c.problem);
  }
  // Writing to a device stays possible: a full disk is tested that way.
  ByteFile full;
  EXPECT_EQ(full.Open("/dev/full", true), 0);
}

TEST(Inputs, AFileLargerThanItsFormatHoldsIsRefusedUnread) {
  TempDir t;
  t.Write("F", "12345");
  Bytes data;
  // The limit is inclusive: 5 bytes are refused at 4 and read at 5.
  EXPECT_EQ(ReadWholeFile(t / "F", data, 4), kDosNoMemory);
  EXPECT_TRUE(data.empty());
  EXPECT_EQ(InputFileProblem(t / "F", 4), "holds 5 bytes, more than the 4 it can hold");
  ASSERT_EQ(ReadWholeFile(t / "F", data, 5), 0);
  EXPECT_EQ(data.size(), 5u);
  EXPECT_EQ(InputFileProblem(t / "F", 5), "");
}

TEST(RecordFile, ReadsWritesAndCountsWholeRecords) {
  TempDir t;
  RecordFile f(4);
  ASSERT_EQ(f.Create(t / "R.DB"), 0);
  const uint8_t a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8};
  ASSERT_EQ(f.Write(0, a), 0);
  ASSERT_EQ(f.Write(1, b), 0);
  EXPECT_EQ(f.Count(), 2);
  ASSERT_EQ(f.Write(0, b), 0);  // in place
  EXPECT_EQ(f.Count(), 2);
  uint8_t r[4];
  ASSERT_EQ(f.Read(0, r), 0);
  EXPECT_EQ(r[0], 5);
  // Records count from 0, so with two of them index 2 is the first past the end. A negative index
  // gives the same error.
  EXPECT_EQ(f.Read(2, r), kDosShortRead);
  EXPECT_EQ(f.Read(-1, r), kDosShortRead);
  EXPECT_EQ(f.Close(), 0);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(f.Read(0, r), kDosInvalidHandle);

  // A torn last record is not counted and reads short.
  t.Write("T.DB", "abcdef");
  // Six bytes hold one whole record of 4 and two bytes over, so Count is 1 and record 1 reads
  // short.
  ASSERT_EQ(f.Open(t / "t.db", false), 0);
  EXPECT_EQ(f.Count(), 1);
  EXPECT_EQ(f.Read(1, r), kDosShortRead);
  EXPECT_NE(f.Write(0, a), 0);  // opened for reading only
  f.Close();
  EXPECT_EQ(t.Read("T.DB"), "abcdef");

  // Opening for writing does not create a missing file; that takes Create.
  EXPECT_EQ(f.Open(t / "none.db", true), kDosFileNotFound);
  EXPECT_EQ(f.Open(t / "nodir/none.db", true), kDosPathNotFound);
}

TEST(ByteFile, SeeksReadsWritesAndTruncates) {
  TempDir t;
  ByteFile f;
  ASSERT_EQ(f.Create(t / "B.BIN"), 0);
  ASSERT_EQ(f.Write("hello world", 11), 0);
  EXPECT_EQ(f.Size(), 11);
  EXPECT_EQ(f.Position(), 11);
  ASSERT_EQ(f.Seek(6), 0);
  char buf[16];
  size_t got = 0;
  // Only 5 bytes are left after offset 6. The byte file returns success and the count in got,
  // where a record file reports a short read.
  ASSERT_EQ(f.Read(buf, sizeof buf, got), 0);
  EXPECT_EQ(std::string(buf, got), "world");
  ASSERT_EQ(f.Truncate(5), 0);
  EXPECT_EQ(f.Size(), 5);
  EXPECT_EQ(f.Close(), 0);
  EXPECT_EQ(t.Read("B.BIN"), "hello");
}

TEST(ByteFile, FailedWriteIs101) {
  ByteFile f;
  ASSERT_EQ(f.Open("/dev/full", true), 0);
  // Every write to /dev/full fails for want of space. The failure is reported here, so Close still
  // returns 0, and a write after it finds no open handle.
  EXPECT_EQ(f.Write("x", 1), kDosWriteFailed);
  EXPECT_EQ(f.Close(), 0);
  EXPECT_EQ(f.Write("x", 1), kDosInvalidHandle);
}

}  // namespace
}  // namespace kv
