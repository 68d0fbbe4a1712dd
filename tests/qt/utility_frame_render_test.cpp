// vokutil's frame in the Qt renderer, offscreen, on the real database: after the login
// the frame is the main window with the program's caption and menus, a tool chosen from
// the Utilities menu opens as a child window, and Exit ends the program. A picture of
// the frame with the grid import open is kept when VOK_WINDOW_LOOK names a folder.
#include <QMdiSubWindow>
#include <QMenuBar>
#include <atomic>
#include <thread>

#include "tests/desktop/frame_support.h"
#include "tests/qt/qt_test_support.h"
#include "utilities/frame/utility_frame.h"
#include "utilities/frame/utility_program.h"

using namespace vok;

static auto* const utilityFrameRenderTestApp = ::testing::AddGlobalTestEnvironment(new test::QtApplication);
static auto* const utilityFrameRenderTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("qt_utilities"));

namespace {

class UtilityFrameRender : public test::FrameTest {
 protected:
  void TearDown() override {
    if (program_.joinable()) {
      renderer.endAll();
      test::waitFor([this] { return ended.load(); });
      program_.join();
    }
    test::FrameTest::TearDown();
  }
  void startProgram() {
    renderer.frame().resize(900, 600);
    renderer.frame().show();
    program_ = std::thread([this] {
      code = utilities::runUtilities([this] { return renderer.makeSource(); });
      ended = true;
    });
  }
  QStringList menuTexts() {
    QStringList texts;
    for (QAction* a : renderer.frame().menuBar()->actions())
      if (a->isVisible()) texts << a->text();
    return texts;
  }

  qt::QtRenderer renderer;
  std::atomic<bool> ended{false};
  int code = -1;

 private:
  std::thread program_;
};

TEST_F(UtilityFrameRender, TheFrameShowsItsMenusAndOpensATool) {
  login.add("admin", test::kAdminPass);
  startProgram();
  ASSERT_TRUE(test::waitFor([&] {
    return renderer.frameWindow() != nullptr && renderer.frame().menuBar()->isEnabled() &&
           renderer.menus().action("IMPORTCSV_GRID") != nullptr;
  }));
  EXPECT_EQ(renderer.frame().windowTitle().toStdString(), utilities::kCaption);
  EXPECT_EQ(menuTexts(), (QStringList{"&File", "&Edit", "Utilities", "&Window"}));
  QAction* grid = renderer.menus().action("IMPORTCSV_GRID");
  EXPECT_TRUE(grid->isEnabled());

  grid->trigger();
  qt::WindowView* window = nullptr;
  ASSERT_TRUE(test::waitFor(
      [&] { return (window = renderer.window("Import CSV grid files into MySQL tables")) != nullptr; }));
  EXPECT_EQ(renderer.area().subWindowList().size(), 1);
  EXPECT_NE(window->widget("MOD:LOCFILE_NAME"), nullptr);
  QCoreApplication::processEvents();
  if (qEnvironmentVariableIsSet("VOK_WINDOW_LOOK")) {
    EXPECT_TRUE(renderer.frame().grab().save(qEnvironmentVariable("VOK_WINDOW_LOOK") + "/vokutil_frame.png"));
  }

  renderer.menus().action("Exit")->trigger();
  ASSERT_TRUE(test::waitFor([&] { return ended.load(); }));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(renderer.area().subWindowList().size(), 0) << "the tool closed with the frame";
}

}  // namespace
