// Files written whole: paths, folders, writing until done, the atomic
// replacement and the file put in place only when complete; and the
// standard descriptors held at the start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "files/atomic_write.h"
#include "files/kept_file.h"
#include "files/paths.h"
#include "files/pending_file.h"
#include "files/read_small_file.h"
#include "files/standard_descriptors.h"
#include "files/user_files.h"
#include "files/write_all.h"

namespace fs = std::filesystem;

namespace {

// The file's bytes exactly, read in binary mode, to check what a write left.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder of the test's own, removed with everything in it.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's name over the X's, so it needs a writable array.
    char dir[] = "/tmp/files_test.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
  }
  // Removes the folder with whatever a test, passing or failing, left in it.
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  // The names in the folder, for what a failure left behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    // directory_iterator skips . and .., and the names are sorted so they can be compared with a
    // sorted list.
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string dir_;
};

// A file size limit for the process while it lives: writes past it fail
// with EFBIG (SIGXFSZ ignored), after a short write up to it.
class SizeLimit {
 public:
  // Ignoring SIGXFSZ matters: by default that signal ends the process at a write past the limit,
  // where the tests want the write to fail with EFBIG instead. Only the soft limit is lowered. The
  // hard one is kept so that the old soft limit can be put back.
  explicit SizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &before_);
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, before_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Puts back the limit and the handler that were in place before.
  ~SizeLimit() {
    setrlimit(RLIMIT_FSIZE, &before_);
    signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit before_{};
  sighandler_t old_handler_;
};

// A bare name gives ., a file at the root gives /, and a trailing slash is dropped from a folder
// given alone.
TEST(DirectoryOf, IsTheFolderAsAPathThatOpensIt) {
  struct Case {
    const char *path, *folder;
  };
  const Case cases[] = {
      {"take.wav", "."},   {"/take.wav", "/"}, {"out/take.wav", "out"}, {"/a/b/take.wav", "/a/b"},
      {"./take.wav", "."}, {"out/", "out"},    {"../take.wav", ".."},
  };
  for (const Case& c : cases) EXPECT_EQ(files::DirectoryOf(c.path), c.folder) << c.path;
}

// A set, non-empty variable wins. An empty or unset one falls back to HOME with .config, and with
// no usable HOME the path is empty.
TEST(XdgPath, TheVariableThenHomeThenNothing) {
  struct Case {
    const char *variable, *home, *path;
  };
  const Case cases[] = {
      {"/x", "/h", "/x/synthscope/config"},
      {"", "/h", "/h/.config/synthscope/config"},
      {nullptr, "/h", "/h/.config/synthscope/config"},
      {nullptr, "", ""},
      {nullptr, nullptr, ""},
  };
  // A null value unsets the variable, so that unset and empty are told apart.
  const auto set = [](const char* name, const char* value) {
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  };
  for (const Case& c : cases) {
    set("XDG_CONFIG_HOME", c.variable);
    set("HOME", c.home);
    EXPECT_EQ(files::XdgPath("XDG_CONFIG_HOME", ".config", "synthscope/config"), c.path);
  }
}

TEST_F(Files, ResolveFollowsLinksToWhereTheFileGoes) {
  ASSERT_EQ(mkdir(Path("real").c_str(), 0777), 0);
  // The link holds a relative path, read from the link's own folder rather than the working
  // folder. Its target does not exist, yet Resolve still gives where a write would land.
  ASSERT_EQ(symlink("real/take.wav", Path("dangling").c_str()), 0);  // relative to the link's folder
  // A link to that link: chains are followed to the end.
  ASSERT_EQ(symlink(Path("dangling").c_str(), Path("chain").c_str()), 0);
  // A link to itself: Resolve fails with ELOOP's text instead of following it forever.
  ASSERT_EQ(symlink("loop", Path("loop").c_str()), 0);
  struct Case {
    std::string path, resolved;
  };
  // A path that is no link, and does not exist yet, comes back as it is.
  const Case cases[] = {
      {Path("plain.wav"), Path("plain.wav")},
      {Path("dangling"), Path("real/take.wav")},
      {Path("chain"), Path("real/take.wav")},
  };
  for (const Case& c : cases) {
    const base::Result<std::string> resolved = files::Resolve(c.path);
    ASSERT_TRUE(resolved) << c.path;
    EXPECT_EQ(resolved.value(), c.resolved);
  }
  EXPECT_EQ(files::Resolve(Path("loop")).message(), std::strerror(ELOOP));
}

TEST_F(Files, MakeFoldersMakesEveryMissingFolder) {
  ASSERT_TRUE(files::MakeFolders(Path("a/b/c")));
  EXPECT_TRUE(fs::is_directory(Path("a/b/c")));
  EXPECT_TRUE(files::MakeFolders(Path("a/b")));  // there already
  std::ofstream(Path("file")) << "x";
  // A file where a folder should be fails, with the path and the system's text.
  EXPECT_EQ(files::MakeFolders(Path("file/sub")).message(), Path("file/sub") + ": Not a directory");
}

TEST_F(Files, WriteAllGoesOnThroughAShortWriteAndSaysWhyItStopped) {
  const int fd = open(Path("limited").c_str(), O_WRONLY | O_CREAT, 0666);
  ASSERT_GE(fd, 0);
  const std::string text(4096, 'w');
  std::size_t done = 0;
  base::Status written = base::Status::Ok();
  {
    const SizeLimit limit(1000);  // the first write is cut short at 1000 bytes, the next fails
    // done counts the bytes written before the failure, so a caller knows how much of the text
    // reached the file.
    written = files::WriteAll(fd, text.data(), text.size(), &done);
  }
  close(fd);
  // The first write is short and WriteAll goes on with the rest. The second write fails, and its
  // error is the one reported.
  EXPECT_EQ(written.message(), std::strerror(EFBIG));
  EXPECT_EQ(done, 1000u);
  EXPECT_EQ(Contents(Path("limited")), text.substr(0, 1000));
}

TEST_F(Files, WriteAllAtAnOffsetLeavesTheDescriptorWhereItWas) {
  const int fd = open(Path("file").c_str(), O_RDWR | O_CREAT, 0666);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(files::WriteAll(fd, "0123456789", 10));
  // With an offset the bytes go there and the descriptor's position does not move: ab lands at 3,
  // giving 012ab56789, the position stays at 10, and the next plain write appends the ! there.
  ASSERT_TRUE(files::WriteAll(fd, "ab", 2, nullptr, 3));
  EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 10);
  ASSERT_TRUE(files::WriteAll(fd, "!", 1));
  close(fd);
  EXPECT_EQ(Contents(Path("file")), "012ab56789!");
}

// Does nothing: SIGUSR1 then interrupts a blocked write instead of ending the process.
void Interrupt(int) {}

// A slow reader and signals that interrupt the writer: however the writes
// are cut up, every byte arrives once, in order.
TEST(WriteAll, EveryByteArrivesThroughInterruptedWrites) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  struct sigaction interrupt {};
  interrupt.sa_handler = Interrupt;  // no SA_RESTART
  struct sigaction before {};
  sigaction(SIGUSR1, &interrupt, &before);
  std::string text(1 << 20, '\0');
  // The pattern repeats every 251 bytes, which does not divide the reader's 4096-byte buffer, so a
  // lost, repeated or moved chunk makes the received text differ.
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 7 % 251);
  std::string received;
  std::atomic<bool> finished{false};
  const pthread_t writer = pthread_self();
  std::thread reader([&] {
    char buffer[4096];
    // Reads until end of file, which comes only when the writer closes its end. A failed read
    // appends nothing and the loop reads again.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) != 0;) {
      if (n > 0) received.append(buffer, static_cast<std::size_t>(n));
      // Each read makes room in the pipe and signals the writer while it is still writing, so its
      // writes are cut short or interrupted many times over.
      if (!finished) pthread_kill(writer, SIGUSR1);
    }
  });
  const base::Status written = files::WriteAll(fds[1], text.data(), text.size());
  // Stops the reader's signals once the writing is done.
  finished = true;
  // Closing the write end is what gives the reader its end of file, so it must come before the
  // join.
  close(fds[1]);
  reader.join();
  close(fds[0]);
  sigaction(SIGUSR1, &before, nullptr);
  EXPECT_TRUE(written) << written.message();
  // Compared with == so that a failure prints only the sizes, not a megabyte of text.
  EXPECT_TRUE(received == text) << received.size() << " bytes of " << text.size();
}

TEST_F(Files, MakeTemporaryGivesTheUsualMode) {
  // With umask 027, a file made with the usual 0666 comes out 0640. The 0600 that mkstemp gives
  // would fail the check.
  const mode_t mask = umask(027);
  std::string temp = Path("file.XXXXXX");
  const int fd = files::MakeTemporary(temp);
  // The old mask is put back at once, so it reaches no later test.
  umask(mask);
  ASSERT_GE(fd, 0);
  close(fd);
  struct stat st;
  ASSERT_EQ(stat(temp.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // The X's are replaced in temp itself, which then names the file made.
  EXPECT_NE(temp, Path("file.XXXXXX"));
}

TEST_F(Files, AnAtomicWriteReplacesTheFile) {
  std::ofstream(Path("config")) << "old";
  ASSERT_TRUE(files::WriteAtomically(Path("config"), "new\n"));
  EXPECT_EQ(Contents(Path("config")), "new\n");
  // Only the file itself remains: no temporary file is left beside it.
  EXPECT_EQ(Names(), std::vector<std::string>{"config"});
}

TEST_F(Files, AFailedAtomicWriteKeepsTheOldFileAndLeavesNothing) {
  std::ofstream(Path("config")) << "old";
  base::Status written = base::Status::Ok();
  {
    const SizeLimit limit(1000);
    // The new text is larger than the limit, so writing the temporary file fails before anything
    // replaces the old one.
    written = files::WriteAtomically(Path("config"), std::string(4096, 'n'));
  }
  EXPECT_EQ(written.message(), std::strerror(EFBIG));
  EXPECT_EQ(Contents(Path("config")), "old");
  EXPECT_EQ(Names(), std::vector<std::string>{"config"});
  // A missing folder is not made: the write fails with ENOENT.
  EXPECT_EQ(files::WriteAtomically(Path("gone/config"), "x").message(), std::strerror(ENOENT));
}

TEST_F(Files, APendingFileIsPutInPlaceOnlyWhenCommitted) {
  std::ofstream(Path("take.wav")) << "old";
  files::PendingFile pending(Path("take.wav"));
  ASSERT_TRUE(pending.Open());
  ASSERT_TRUE(files::WriteAll(pending.fd(), "new", 3));
  // Until Commit, the written bytes sit in a temporary file and the old file is untouched.
  EXPECT_EQ(Contents(Path("take.wav")), "old");
  EXPECT_EQ(Names().size(), 2u);  // the temporary file beside it
  ASSERT_TRUE(pending.Commit());
  EXPECT_EQ(Contents(Path("take.wav")), "new");
  EXPECT_EQ(Names(), std::vector<std::string>{"take.wav"});
}

TEST_F(Files, ADiscardedPendingFileLeavesTheOldOne) {
  std::ofstream(Path("take.wav")) << "old";
  {
    files::PendingFile pending(Path("take.wav"));
    ASSERT_TRUE(pending.Open());
    ASSERT_TRUE(files::WriteAll(pending.fd(), "new", 3));
  }  // never committed
  // Leaving scope without Commit removes the temporary file and keeps the old text.
  EXPECT_EQ(Contents(Path("take.wav")), "old");
  EXPECT_EQ(Names(), std::vector<std::string>{"take.wav"});
}

TEST_F(Files, APendingFileWritesALinksTargetAndThroughHardLinks) {
  std::ofstream(Path("target.wav")) << "old";
  ASSERT_EQ(symlink("target.wav", Path("link.wav").c_str()), 0);
  std::ofstream(Path("shared.wav")) << "old";
  ASSERT_EQ(link(Path("shared.wav").c_str(), Path("other-name.wav").c_str()), 0);
  // The link stays a link and its target gets the text. Through the hard link, other-name sees the
  // new text too, which replacing shared.wav by a rename would not give.
  for (const char* name : {"link.wav", "shared.wav"}) {
    files::PendingFile pending(Path(name));
    ASSERT_TRUE(pending.Open()) << name;
    ASSERT_TRUE(files::WriteAll(pending.fd(), "new", 3));
    ASSERT_TRUE(pending.Commit()) << name;
  }
  EXPECT_TRUE(fs::is_symlink(Path("link.wav")));
  EXPECT_EQ(Contents(Path("target.wav")), "new");
  EXPECT_EQ(Contents(Path("other-name.wav")), "new");
  EXPECT_EQ(Names(), (std::vector<std::string>{"link.wav", "other-name.wav", "shared.wav", "target.wav"}));
}

TEST_F(Files, APendingFileSaysWhyItCannotBeWritten) {
  ASSERT_EQ(mkdir(Path("folder").c_str(), 0777), 0);
  ASSERT_EQ(symlink("loop", Path("loop").c_str()), 0);
  struct Case {
    std::string path, message;
  };
  // Open's message names the path and gives the system's text for why it failed.
  const Case cases[] = {
      {Path("folder"), "cannot write " + Path("folder") + ": Is a directory"},
      {Path("loop"), "cannot write " + Path("loop") + ": Too many levels of symbolic links"},
      {Path("gone/take.wav"), "cannot write " + Path("gone/take.wav") + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    files::PendingFile pending(c.path);
    EXPECT_EQ(pending.Open().message(), c.message);
  }
  // Failed opens leave no temporary file behind.
  EXPECT_EQ(Names(), (std::vector<std::string>{"folder", "loop"}));
}

TEST_F(Files, AnEndingSignalRemovesTheTemporaryFiles) {
  const pid_t child = fork();
  if (child == 0) {
    // Done in a child, so that the handlers and the raised SIGTERM do not reach the test process.
    files::PendingFile::RemoveOnEndingSignals();
    files::PendingFile wav(Path("take.wav")), bmp(Path("take.bmp"));
    if (!wav.Open() || !bmp.Open()) _exit(1);
    // The handler removes both temporary files, and the child still ends by SIGTERM itself, as the
    // parent's status shows.
    raise(SIGTERM);
    // _exit runs none of the test framework's exit code in the child. It is reached only if the
    // signal did not end the child.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  // Empty: neither temporary file is left, and take.wav and take.bmp were never made.
  EXPECT_EQ(Names(), std::vector<std::string>{});
}

TEST_F(Files, OnlyASmallRegularFileIsReadAsAKeptFile) {
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0666), 0);
  ASSERT_EQ(mkdir(Path("folder").c_str(), 0777), 0);
  // The limit is inclusive: exactly MaxKeptFileBytes reads, and one byte more is refused.
  std::ofstream(Path("large")) << std::string(files::MaxKeptFileBytes + 1, 'x');
  std::ofstream(Path("largest")) << std::string(files::MaxKeptFileBytes, 'x');
  struct Case {
    std::string path, failure;
  };
  const std::string large = "larger than 1 MiB, more than a file of this program's ever holds";
  const Case cases[] = {
      {Path("fifo"), "a FIFO, not a regular file"},  // refused at once: no writer is waited for
      {"/dev/zero", "a device, not a regular file"}, {Path("folder"), "Is a directory"}, {Path("large"), large},
      {Path("none"), "No such file or directory"},
  };
  for (const Case& c : cases) EXPECT_EQ(files::ReadSmallFile(c.path).message(), c.failure) << c.path;
  const base::Result<std::string> largest = files::ReadSmallFile(Path("largest"));
  ASSERT_TRUE(largest) << largest.message();
  EXPECT_EQ(largest.value().size(), files::MaxKeptFileBytes);
  // Given somewhere to report it, a missing file is not an error: the result succeeds and missing
  // is set.
  bool missing = false;
  const base::Result<std::string> none = files::ReadSmallFile(Path("none"), &missing);
  EXPECT_TRUE(none);
  EXPECT_TRUE(missing);
}

// What a person made of a kept file stays: where a link points, its other
// names, its mode, and a mode that says to leave it alone.
TEST_F(Files, AKeptFileIsWrittenThroughLinksWithItsModeOrLeftAsItIs) {
  struct Case {
    const char* name;     // what is written to
    const char* target;   // the file that must hold the result
    mode_t mode;          // the target's mode, before and after
    const char* failure;  // "" when written
  };
  const Case cases[] = {
      {"link", "target", 0644, ""},
      {"hard", "other-name", 0644, ""},
      {"private", "private", 0600, ""},
      {"read-only", "read-only", 0444, "the file is read-only: left as it is"},
      {"unreadable", "unreadable", 0000, "the file cannot be read (Permission denied): left as it is"},
  };
  // Each case makes its target with the old text and the mode, then the link or hard link the case
  // names.
  for (const Case& c : cases) {
    std::ofstream(Path(c.target)) << "old";
    ASSERT_EQ(chmod(Path(c.target).c_str(), c.mode), 0);
    if (std::string(c.name) == "link") {
      // A relative link, read from the folder it is in.
      ASSERT_EQ(symlink(c.target, Path(c.name).c_str()), 0);
    }
    if (std::string(c.name) == "hard") {
      // hard becomes a second name for other-name: the same file.
      ASSERT_EQ(link(Path(c.target).c_str(), Path(c.name).c_str()), 0);
    }
    const base::Status kept = files::KeepFile(Path(c.name), "new");
    EXPECT_EQ(kept.message(), c.failure) << c.name;
    struct stat st;
    ASSERT_EQ(stat(Path(c.target).c_str(), &st), 0);
    // The write keeps the mode as it was, so 0600 stays 0600. A read-only or unreadable file is
    // reported and left untouched.
    EXPECT_EQ(st.st_mode & 07777, c.mode) << c.name;
    chmod(Path(c.target).c_str(), 0600);  // to read it here, whoever runs the test
    EXPECT_EQ(Contents(Path(c.target)), *c.failure ? "old" : "new") << c.name;
  }
  EXPECT_TRUE(fs::is_symlink(Path("link")));
  // After the writes, hard and other-name are still one file, which a rename over hard would have
  // split.
  EXPECT_TRUE(fs::equivalent(Path("hard"), Path("other-name")));
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"hard", "link", "other-name", "private", "read-only", "target", "unreadable"}));
}

TEST_F(Files, AFailedKeptWriteLeavesTheOldText) {
  for (const char* name : {"single", "hard"}) {
    std::ofstream(Path(name)) << "old";
    if (std::string(name) == "hard") {
      ASSERT_EQ(link(Path(name).c_str(), Path("other-name").c_str()), 0);
    }
    base::Status kept = base::Status::Ok();
    {
      const SizeLimit limit(1000);  // the room is reserved before a byte is changed
      kept = files::KeepFile(Path(name), std::string(4096, 'n'));
    }
    // A single file and one with a second name both keep the old text when the new one cannot fit.
    EXPECT_EQ(kept.message(), std::strerror(EFBIG)) << name;
    EXPECT_EQ(Contents(Path(name)), "old") << name;
  }
  // Nothing but the files themselves is left.
  EXPECT_EQ(Names(), (std::vector<std::string>{"hard", "other-name", "single"}));
}

TEST_F(Files, AnUpdateEditsTheTextAsItIsJustBeforeTheWrite) {
  // Two processes, each adding its lines one update at a time: none is lost.
  constexpr int Updates = 100;
  const std::string path = Path("config");
  // Each edit is given the file's text as it is then and appends one line. A line from the other
  // process is lost only if an update wrote over text it never saw.
  const auto add = [&](char who) {
    for (int i = 0; i < Updates; ++i)
      if (!files::UpdateKeptFile(path, [&](const std::string& old) { return old + who + std::to_string(i) + "\n"; }))
        return false;
    return true;
  };
  const pid_t child = fork();
  // The child adds its b lines while the parent adds its a lines, and the child's status says
  // whether all of its updates succeeded.
  if (child == 0) _exit(add('b') ? 0 : 1);
  EXPECT_TRUE(add('a'));
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(status, 0);
  const std::string text = Contents(path);
  // Every one of the 200 lines, from both processes, must be there.
  for (char who : {'a', 'b'})
    for (int i = 0; i < Updates; ++i)
      EXPECT_NE(text.find(who + std::to_string(i) + "\n"), std::string::npos) << who << i;
}

TEST_F(Files, ANewFileNeverReplacesWhatIsThere) {
  std::ofstream(Path("taken")) << "old";
  ASSERT_EQ(symlink("nowhere", Path("dangling").c_str()), 0);
  // A dangling link counts as taken too: no new file is made where the link points.
  for (const char* name : {"taken", "dangling"}) {
    bool taken = false;
    EXPECT_EQ(files::CreateNewFile(Path(name), "new", &taken).message(), std::strerror(EEXIST));
    EXPECT_TRUE(taken) << name;
  }
  EXPECT_EQ(Contents(Path("taken")), "old");
  // Starts true, so the test shows that the call sets it false.
  bool taken = true;
  ASSERT_TRUE(files::CreateNewFile(Path("free"), "new", &taken));
  EXPECT_FALSE(taken);
  EXPECT_EQ(Contents(Path("free")), "new");
}

// In a child process: closes `closed`, holds, and says by its status what
// went wrong: 1 a held descriptor takes a write, 2 it gives a read, 3 an open
// descriptor was replaced, 4 a file opened afterwards took a standard one.
int HoldInAChild(const std::vector<int>& closed) {
  struct stat before[3] = {};
  bool was_open[3] = {};
  // fstat fails on a descriptor that is not open, which marks it as closed from the start.
  for (int fd = 0; fd <= 2; ++fd) was_open[fd] = fstat(fd, &before[fd]) == 0;
  for (int fd : closed) close(fd);
  files::HoldClosedStandardDescriptors();
  for (int fd = 0; fd <= 2; ++fd) {
    // A held descriptor must refuse writes and give end of file to reads.
    if (std::find(closed.begin(), closed.end(), fd) != closed.end()) {
      char c = 0;
      if (write(fd, "x", 1) != -1) return 1;
      if (read(fd, &c, 1) != 0) return 2;
      continue;
    }
    if (!was_open[fd]) continue;  // already closed when the test began: nothing to compare
    struct stat now = {};
    // Same device and inode: a descriptor that was open still refers to the same file.
    if (fstat(fd, &now) != 0 || now.st_dev != before[fd].st_dev || now.st_ino != before[fd].st_ino) return 3;
  }
  // open takes the lowest free descriptor, so a standard one left free would be taken here and the
  // child would return 4.
  const int opened = open("/dev/zero", O_RDONLY);
  return opened > 2 ? 0 : 4;
}

TEST(StandardDescriptors, AClosedOneIsHeldSoThatNoFileOpenedLaterTakesItsPlace) {
  // In the threadsafe style each child runs the test program anew rather than only forking this
  // process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* name;
    std::vector<int> closed;
  } cases[] = {
      {"none closed", {}},
      {"standard output closed", {1}},
      {"standard error closed", {2}},
      {"all three closed", {0, 1, 2}},
      {"input and error closed", {0, 2}},
  };
  // The child's exit code is HoldInAChild's result, so anything but 0 names what went wrong. The
  // empty pattern accepts any output, since standard error may be closed.
  for (const auto& c : cases)
    EXPECT_EXIT(_exit(HoldInAChild(c.closed)), ::testing::ExitedWithCode(0), "") << c.name;
}

}  // namespace
