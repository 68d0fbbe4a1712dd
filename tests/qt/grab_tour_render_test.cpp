// The screenshot tour over voksql's frame, offscreen, on the demonstration company: it
// logs in, chooses every item of the frame's menus, saves a picture of each window it
// opens (and of the job form) into the folder VOK_TOUR_PICTURES names, which CI keeps,
// lists them in tour.txt and ends the program.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "desktop/demo/demo_company.h"
#include "desktop/program/tour_windows.h"
#include "desktop/startup/desktop_program.h"
#include "platform/qt/grab_tour.h"
#include "platform/qt/report/report_preview.h"
#include "tests/desktop/frame_support.h"
#include "tests/qt/qt_test_support.h"

using namespace vok;
namespace fs = std::filesystem;

static auto* const grabTourRenderTestApp = ::testing::AddGlobalTestEnvironment(new test::QtApplication);
static auto* const grabTourRenderTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("qt_tour"));

namespace {

fs::path grabTourFolder() {
  if (const char* folder = std::getenv("VOK_TOUR_PICTURES"); folder && *folder) return folder;
  return fs::temp_directory_path() / "vok-tour-pictures";
}

}  // namespace

class GrabTour : public test::FrameTest {};

TEST_F(GrabTour, PicturesEveryMenuItemAndEndsTheProgram) {
  ASSERT_EQ(demo::loadDemonstrationCompany().outcome, demo::DemoLoad::Outcome::Loaded);
  const fs::path folder = grabTourFolder();
  fs::remove_all(folder);
  qt::QtRenderer renderer;
  qt::installReportPreview(&renderer.frame());
  qt::TourOptions options{folder.string(), "admin", test::kAdminPass, {}, {}};
  desktop::addDesktopTourStops(options);
  qt::startGrabTour(renderer, options);
  renderer.frame().show();
  std::atomic<bool> ended{false};
  std::thread program([&] {
    desktop::runDesktop({"voksql"}, [&] { return renderer.makeSource(); });
    ended = true;
  });
  // A window or two a second, with the sanitizers, over the whole menu.
  const bool done = test::waitFor([&] { return ended.load(); }, 20 * 60 * 1000);
  if (!done) renderer.endAll();
  test::waitFor([&] { return ended.load(); });
  program.join();
  ASSERT_TRUE(done) << "the tour did not end the program";

  std::ifstream index(folder / "tour.txt");
  ASSERT_TRUE(index) << "no tour.txt in " << folder;
  std::set<std::string> pictured;
  int leftOpen = 0, lines = 0;
  for (std::string line; std::getline(index, line); ++lines) {
    if (line.rfind("(left open)", 0) == 0) ++leftOpen;
    if (line.empty() || line[0] == '(') continue;
    const std::string file = line.substr(0, line.find("  "));
    EXPECT_TRUE(fs::exists(folder / file)) << file;
    pictured.insert(line.substr(line.find("  ") + 2));
  }
  // The login, the frame, the menus and the windows the items open, the aged debtors
  // ledger's preview after its criteria window's Go, the job form last.
  for (const char* what : {"login", "frame", "Working menu", "Working > Unallocated Jobs",
                           "Master Files > Client File", "Reports > Aged Debtors Report", "report-preview",
                           "Toolbar > Display Jobs allocated to Drivers", "job-form"})
    EXPECT_TRUE(pictured.count(what)) << what;
  EXPECT_GT(pictured.size(), 60u);
  EXPECT_EQ(leftOpen, 0) << "windows the tour could not close";
}
