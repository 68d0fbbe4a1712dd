// The report's page folder: pages written straight under their names, byte for byte the
// page file format, never left half written, removed with everything in the folder.
#include "platform/report/page_folder.h"

#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/report/page_file.h"
#include "platform/report/report_engine.h"

using namespace vok::report;
namespace fs = std::filesystem;

namespace {

// The texts are added first, then the line, the box and the image. With 60 rows, records[59] is
// therefore the last text and the final record is the image. More rows make a larger file, which
// the size limit tests rely on.
Page samplePage(int rows) {
  Page page;
  page.landscape = true;
  Font bold{"Arial", 10, true};
  for (int i = 0; i < rows; ++i)
    page.text(20, 40 + i * 12, "C" + std::to_string(i) + " 12/03/26 1,234.56", bold, 80);
  page.line(10, 30, 580, 30, 1);
  page.box(10, 10, 100, 12, 0xEEEEEE);
  page.image(400, 10, 50, 20, "/tmp/logo.png");
  return page;
}

// Reads the file unchanged, in binary. A file that cannot be opened gives an empty string, so
// callers first make sure that the page was written.
std::string fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The process number keeps test programs running side by side apart, and anything left under the
// same name is removed first. The caller deletes the folder at the end.
fs::path scratch(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("vok_page_folder_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

}  // namespace

TEST(PageFolder, PagesAreThePageFileFormatAndPrivate) {
  fs::path base = scratch("format");
  PageFolder folder(base.string());
  ASSERT_TRUE(folder.ready());
  // The pages do not go into the base itself but into a folder of their own directly below it.
  EXPECT_EQ(fs::path(folder.path()).parent_path(), base);
  // The mask leaves just the read, write and execute bits to compare, so group and others must
  // have none.
  EXPECT_EQ(fs::status(folder.path()).permissions() & fs::perms::all, fs::perms::owner_all);

  // Two pages of different sizes through one folder: the reused buffer carries nothing over.
  Page big = samplePage(60), small = samplePage(2);
  // The large page goes first, so any bytes it left in the buffer would show up in the small one.
  std::string first = folder.write(big, "page00001.vpg");
  std::string second = folder.write(small, "page00002.vpg");
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(first, (fs::path(folder.path()) / "page00001.vpg").string());
  EXPECT_EQ(fs::status(first).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  // The reference comes from the ordinary page file writer, so equal bytes mean that both ways of
  // writing give the same format.
  ASSERT_TRUE(writePageFile(small, (base / "reference.vpg").string()));
  EXPECT_EQ(fileBytes(second), fileBytes(base / "reference.vpg"));
  Page back;
  ASSERT_TRUE(readPageFile(first, back));
  ASSERT_EQ(back.records.size(), big.records.size());
  EXPECT_TRUE(back.landscape);
  EXPECT_EQ(back.records[59].text, big.records[59].text);
  EXPECT_EQ(back.records.back().text, "/tmp/logo.png");

  // A name already in the folder is refused and the page there is kept.
  EXPECT_TRUE(folder.write(big, "page00002.vpg").empty());
  // The refused page was the larger one, so even a partial overwrite would change these bytes.
  EXPECT_EQ(fileBytes(second), fileBytes(base / "reference.vpg"));

  folder.removeAll();
  EXPECT_FALSE(fs::exists(first));
  fs::remove_all(base);
}

TEST(PageFolder, APageThatCannotBeWrittenWholeLeavesNoFile) {
  fs::path base = scratch("short");
  PageFolder folder(base.string());
  ASSERT_TRUE(folder.ready());
  // The file size limit stops the write part-way (EFBIG, its signal ignored), as a full
  // disk would.
  rlimit old{};
  // The old limit is kept because it holds for the whole process and has to be put back for the
  // tests that follow.
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default this signal ends the process; ignored, it lets the write return an error instead.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tight = old;
  // Lowering the soft limit alone leaves the hard limit as it was, so the old value can be
  // restored without special rights.
  tight.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
  // The results are just stored here and checked once the limit is back. A failing ASSERT in
  // between would return with the limit still in force.
  std::string path = folder.write(samplePage(200), "page00001.vpg");
  // A failed write does not stop later direct ones, unlike posted pages, where the first failure
  // ends the run.
  std::string smallPath = folder.write(samplePage(1), "page00002.vpg");
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_TRUE(path.empty());
  EXPECT_FALSE(fs::exists(fs::path(folder.path()) / "page00001.vpg"));
  EXPECT_FALSE(smallPath.empty());  // a page under the limit was written
  folder.removeAll();
  fs::remove_all(base);
}

TEST(PageFolder, RemoveAllTakesEverythingInTheFolder) {
  fs::path base = scratch("remove");
  std::string made;
  {
    PageFolder folder(base.string());
    ASSERT_TRUE(folder.ready());
    made = folder.path();
    ASSERT_FALSE(folder.write(samplePage(3), "page00001.vpg").empty());
    std::ofstream(fs::path(made) / "stray.part") << "left by a marker rewrite";
    // Nested folders show that the removal goes all the way down and is not limited to page files.
    fs::create_directories(fs::path(made) / "sub" / "deeper");
    folder.removeAll();
    EXPECT_FALSE(fs::exists(made));
    folder.removeAll();  // twice is harmless
    // After the removal a write is refused; it does not create the folder again.
    EXPECT_TRUE(folder.write(samplePage(1), "page00002.vpg").empty());
  }
  // Checked after the destructor has run as well, so that does not bring anything back.
  EXPECT_TRUE(fs::is_empty(base));
  fs::remove_all(base);
}

TEST(PageFolder, WithoutABaseThePagesGoToAMemoryFileSystem) {
  // A runtime folder on a disk's file system is passed over.
  fs::path disk = scratch("runtime");
  const char* oldRuntime = std::getenv("XDG_RUNTIME_DIR");
  // Copied because setenv may invalidate the pointer that getenv returned.
  std::string keptRuntime = oldRuntime ? oldRuntime : "";
  ::setenv("XDG_RUNTIME_DIR", disk.c_str(), 1);
  // The variable is read while the folder is constructed, so it can be restored straight
  // afterwards.
  PageFolder folder("");
  if (oldRuntime)
    ::setenv("XDG_RUNTIME_DIR", keptRuntime.c_str(), 1);
  else
    ::unsetenv("XDG_RUNTIME_DIR");
  ASSERT_TRUE(folder.ready());
  fs::path parent = fs::path(folder.path()).parent_path();
  EXPECT_NE(parent, disk);
  // rfind from position 0 tests for a prefix: it gives 0 just when the name begins with it.
  EXPECT_EQ(fs::path(folder.path()).filename().string().rfind("vokpages-", 0), 0u);

  struct statfs shm {};
  // Works out the expected choice for this machine: /dev/shm must be a tmpfs, have at least 1 GiB
  // (1 << 30 bytes) available and allow this user to create files. Otherwise the temporary folder
  // is expected.
  bool shmHasRoom = ::statfs("/dev/shm", &shm) == 0 && shm.f_type == TMPFS_MAGIC &&
                    static_cast<unsigned long long>(shm.f_bavail) * shm.f_bsize >= (1ull << 30) &&
                    ::access("/dev/shm", W_OK | X_OK) == 0;
  EXPECT_EQ(parent, shmHasRoom ? fs::path("/dev/shm") : fs::temp_directory_path());
  std::string page = folder.write(samplePage(3), "page00001.vpg");
  ASSERT_FALSE(page.empty());
  Page back;
  EXPECT_TRUE(readPageFile(page, back));
  folder.removeAll();
  EXPECT_FALSE(fs::exists(folder.path()));
  fs::remove_all(disk);
}

TEST(PageFolder, AFolderThatCannotBeMadeFailsTheReport) {
  PageFolder folder("/nonexistent/vok/folder");
  EXPECT_FALSE(folder.ready());
  EXPECT_TRUE(folder.write(samplePage(1), "page00001.vpg").empty());
  // Removing a folder that was never made must do no harm.
  folder.removeAll();

  ReportLayout layout;
  Band detail;
  detail.name = "DETAIL";
  detail.height = 14;
  detail.text(0, 0, "row");
  layout.add(detail);
  // The engine gets the same impossible folder. It reports the failure straight after
  // construction, and print() then refuses even a band that exists.
  ReportEngine engine(layout, "/nonexistent/vok/folder");
  EXPECT_TRUE(engine.failed());
  EXPECT_FALSE(engine.print("DETAIL"));
  EXPECT_TRUE(engine.pageFiles().empty());
}

TEST(PageFolder, PostedPagesAreWrittenInOrderByFlush) {
  fs::path base = scratch("posted");
  PageFolder folder(base.string());
  ASSERT_TRUE(folder.ready());
  // Three times the queue's capacity and one more, so posting depends on the writer making room.
  const int pages = static_cast<int>(PageFolder::kQueuedPages) * 3 + 1;  // the poster waits for room
  for (int i = 1; i <= pages; ++i) {
    Page page;
    page.text(10, 10, "page " + std::to_string(i), Font{});
    char name[32];
    std::snprintf(name, sizeof name, "page%05d.vpg", i);
    ASSERT_TRUE(folder.post(std::move(page), name));
  }
  // The entry already there shows that flush appends to the list and does not replace it. It also
  // makes written[i] the file of page i.
  std::vector<std::string> written{"kept"};
  ASSERT_TRUE(folder.flush(written));
  ASSERT_EQ(static_cast<int>(written.size()), pages + 1);
  EXPECT_EQ(written.front(), "kept");
  for (int i = 1; i <= pages; ++i) {
    Page back;
    ASSERT_TRUE(readPageFile(written[static_cast<std::size_t>(i)], back)) << i;
    EXPECT_EQ(back.records.at(0).text, "page " + std::to_string(i));
  }
  // A second round after a flush starts the writer again; a flush hands out only its own pages.
  ASSERT_TRUE(folder.post(samplePage(1), "again.vpg"));
  std::vector<std::string> again;
  ASSERT_TRUE(folder.flush(again));
  ASSERT_EQ(again.size(), 1u);
  EXPECT_TRUE(fs::exists(again[0]));

  // Removing the folder with pages still queued drops them and leaves nothing.
  for (int i = 0; i < 20; ++i) (void)folder.post(samplePage(50), "late" + std::to_string(i) + ".vpg");
  // There is no flush before this, so the removal has to deal with the writer and its queue by
  // itself.
  folder.removeAll();
  EXPECT_FALSE(fs::exists(folder.path()));
  fs::remove_all(base);
}

TEST(PageFolder, AFailedPostedPageStopsTheLaterOnes) {
  fs::path base = scratch("postfail");
  PageFolder folder(base.string());
  ASSERT_TRUE(folder.ready());
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tight = old;
  tight.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
  EXPECT_TRUE(folder.post(samplePage(1), "page00001.vpg"));
  // Accepted all the same, since post just queues the page. The failure comes to light when it is
  // written.
  EXPECT_TRUE(folder.post(samplePage(200), "page00002.vpg"));  // too big for the limit
  (void)folder.post(samplePage(1), "page00003.vpg");           // queued or refused, never written
  std::vector<std::string> written;
  // The limit has to stay until flush returns. Lifted earlier, it might let the large page
  // through, as pages are written after they are posted.
  bool flushed = folder.flush(written);
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(flushed);
  // Even a failed flush hands out the pages written before the failure, here the first one.
  ASSERT_EQ(written.size(), 1u);
  EXPECT_TRUE(fs::exists(written[0]));
  EXPECT_FALSE(fs::exists(fs::path(folder.path()) / "page00002.vpg"));
  EXPECT_FALSE(fs::exists(fs::path(folder.path()) / "page00003.vpg"));
  // The failure lasts: the limit is gone and the page is small, yet it is refused.
  EXPECT_FALSE(folder.post(samplePage(1), "page00004.vpg"));
  folder.removeAll();
  fs::remove_all(base);
}
