// voksql's frame in the Qt renderer, offscreen, on the real database: the frame is the
// main window, its menus and toolbar are the main window's menu bar and toolbar with
// the model's hidden and disabled states, the bar takes no input while the login window
// is on top, and choosing an item starts its procedure as the script step does.
#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QToolBar>
#include <atomic>
#include <thread>

#include "desktop/startup/desktop_program.h"
#include "platform/ui/procedure_registry.h"
#include "tests/desktop/frame_support.h"
#include "tests/qt/qt_test_support.h"
#include "tests/ui/table_rows.h"

using namespace vok;

static auto* const frameMenusRenderTestApp = ::testing::AddGlobalTestEnvironment(new test::QtApplication);
static auto* const frameMenusRenderTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("qt_frame"));

namespace {

class FrameMenus : public test::FrameTest {
 protected:
  // Runs the desktop program on its own thread with the renderer's sources.
  void startProgram() {
    renderer.frame().show();
    program_ = std::thread([this] {
      code = desktop::runDesktop({"voksql"}, [this] { return renderer.makeSource(); });
      ended = true;
    });
  }
  void TearDown() override {
    if (program_.joinable()) {
      renderer.endAll();
      test::waitFor([this] { return ended.load(); });
      program_.join();
    }
    test::FrameTest::TearDown();
  }
  void logIn() {
    qt::WindowView* login = nullptr;
    ASSERT_TRUE(test::waitFor([&] { return (login = renderer.window("Login")) != nullptr; }));
    // The frame is open below the login window: its menus take no input yet.
    ASSERT_TRUE(test::waitFor([&] { return renderer.frameWindow() != nullptr; }));
    EXPECT_FALSE(renderer.frame().menuBar()->isEnabled());
    test::typeInto(login->widget("Login"), "admin");
    test::typeInto(login->widget("Password"), test::kAdminPass);
    test::click(login->widget("OK"));
    ASSERT_TRUE(test::waitFor([&] {
      return !renderer.window("Login") && renderer.frame().windowTitle().contains("(admin)") &&
             renderer.frame().menuBar()->isEnabled();
    }));
  }
  qt::FrameMenus& m() { return renderer.menus(); }
  QStringList shownMenus() {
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

TEST_F(FrameMenus, TheFrameIsTheMainWindowWithTheModelsMenusAndStates) {
  startProgram();
  logIn();
  EXPECT_EQ(renderer.frame().windowTitle().toStdString(),
            "VokSQL Courier and Freight 1.0 - Ada Admin (admin)")
      << "the frame's caption is the main window's";
  EXPECT_TRUE(renderer.windows().size() == 1 && renderer.windows()[0] == renderer.frameWindow())
      << "no window besides the frame, and the frame is no MDI child";
  EXPECT_EQ(renderer.area().subWindowList().size(), 0);

  const QStringList menus = shownMenus();
  ASSERT_GE(menus.size(), 4);
  EXPECT_EQ(menus.mid(0, 3), (QStringList{"&File", "&Edit", "&Working"}));
  EXPECT_TRUE(menus.contains("&Help")) << menus.join(",").toStdString();
  EXPECT_FALSE(menus.contains("&Warehouse")) << "the warehouse menu shows only with its option";

  auto& m = renderer.menus();
  struct Case {
    const char* item;
    bool visible, enabled;
  } cases[] = {
      {"RUNTIMEFILEMANAGER", true, true},  // registered by the program
      {"ABOUTSCREEN", true, true},         // registered by the program
      {"BROWSEINV_CAN", true, true},       // registered by the program
      {"Exit", true, true},                // the frame's own item
      {"BROWSECUSTFILE", true, true},      // registered by the program
      {"BROWSEPCJFILE", true, true},       // registered by the program
      {"BROWSESCHEDULE", true, true},      // registered by the program (the add-on tools)
      {"Button:Job File", true, true},     // the jobs list, registered by the program
      {"Button:Client Master File", true, true},
      {"Button:Cash Receipts, Credit Notes and Credit Journals", true, true},
      {"BROWSEINV_PACKID", false, false},  // the site edition's item: hidden, so not usable
      {"Button:Exit", true, true},
  };
  for (const Case& c : cases) {
    QAction* a = m.action(c.item);
    ASSERT_NE(a, nullptr) << c.item;
    EXPECT_EQ(a->isVisible(), c.visible) << c.item;
    EXPECT_EQ(a->isEnabled(), c.enabled) << c.item;
  }
  ASSERT_NE(m.toolBar(), nullptr);
  EXPECT_TRUE(m.toolBar()->actions().contains(m.action("Button:Exit")));
}

// The login's password echoes nothing while it is typed, keeps what was typed when the
// operator goes on to another entry, and one press of OK logs in.
TEST_F(FrameMenus, ThePasswordShowsNothingKeepsItsTextWhenLeftAndOneOkLogsIn) {
  startProgram();
  qt::WindowView* login = nullptr;
  ASSERT_TRUE(test::waitFor([&] { return (login = renderer.window("Login")) != nullptr; }));
  auto* password = qobject_cast<QLineEdit*>(login->widget("Password"));
  auto* name = qobject_cast<QLineEdit*>(login->widget("Login"));
  ASSERT_TRUE(password && name);
  QApplication::setActiveWindow(login->window());
  password->setFocus(Qt::MouseFocusReason);
  test::typeInto(password, test::kAdminPass);
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  EXPECT_NE(password->displayText().toStdString(), test::kAdminPass);
  // The operator goes back to the login box: the password is taken and stays typed.
  name->setFocus(Qt::MouseFocusReason);
  // The window has taken the password and heard of the move (the focus it shows is the
  // login box's): what its answer would do to the password box is done.
  ASSERT_TRUE(test::waitFor([&] {
    const ui::WindowSnapshot& shown = login->snapshot();
    return shown.focus > 0 && shown.focus <= static_cast<int>(shown.controls.size()) &&
           shown.controls[static_cast<std::size_t>(shown.focus - 1)].name == "Login";
  }));
  test::typeInto(name, "admin");
  EXPECT_EQ(password->text().toStdString(), test::kAdminPass);
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  test::click(login->widget("OK"));
  ASSERT_TRUE(test::waitFor([&] {
    return !renderer.window("Login") && renderer.frame().windowTitle().contains("(admin)");
  })) << "one press of OK";
}

TEST_F(FrameMenus, ChoosingItemsStartsTheirProceduresAndExitEndsTheProgram) {
  startProgram();
  logIn();
  // The About window opens as a child of the frame's MDI area, on a thread of its own.
  m().action("ABOUTSCREEN")->trigger();
  qt::WindowView* about = nullptr;
  ASSERT_TRUE(test::waitFor([&] { return (about = renderer.window("About ...")) != nullptr; }));
  EXPECT_EQ(renderer.area().subWindowList().size(), 1);
  EXPECT_TRUE(renderer.frame().menuBar()->isEnabled()) << "the frame's thread has no window over it";
  // The window system's own items act in the renderer: Cascade stacks from the corner.
  auto* child = qobject_cast<QMdiSubWindow*>(about->parentWidget());
  ASSERT_NE(child, nullptr);
  child->move(300, 200);
  m().action("Cascade")->trigger();
  EXPECT_EQ(child->pos(), QPoint(0, 0));
  test::click(about->widget("OK"));
  ASSERT_TRUE(test::waitFor([&] { return renderer.window("About ...") == nullptr; }));

  // Exit closes the frame, and with it the program.
  m().action("Exit")->trigger();
  ASSERT_TRUE(test::waitFor([&] { return ended.load(); }));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(renderer.frameWindow(), nullptr);
  EXPECT_TRUE(renderer.frame().menuBar()->actions().isEmpty()) << "the frame's menus went with it";
  EXPECT_EQ(renderer.area().subWindowList().size(), 0);
}

// Exit, and the main window's close, while the clerk is still typing a client's name
// (the entry not left): the form asks about the text as about any change. Cancel keeps
// the program open with the text in the entry; Yes at the main window's close saves it
// and the program ends.
TEST_F(FrameMenus, ExitAndTheMainWindowsCloseAskAboutTextBeingTyped) {
  test::emptyTables({"CUSTFILE", "CUSTFILE_AUDIT", "CUSTCONT", "RATEDATES"});
  test::exec(
      "INSERT INTO custfile (CLIENT_CODE, STATUS, NAME, BILLING_PER, REF_LEN, FUEL_SURCHARGE_FLAG, "
      "CREDIT_LIMIT) VALUES ('ACME', 'A', 'Acme', 'W', 1, 'C', 5000)");
  startProgram();
  logIn();
  m().action("Button:Client Master File")->trigger();
  qt::WindowView* clients = nullptr;
  ASSERT_TRUE(test::waitFor([&] { return (clients = renderer.window("Client File")) != nullptr; }));
  ASSERT_TRUE(test::waitFor([&] { return clients->list("List")->model()->rowCount() > 0; }));
  test::clickRow(clients->list("List"), 0);
  test::click(clients->widget("Edit"));
  qt::WindowView* form = nullptr;
  ASSERT_TRUE(test::waitFor([&] { return (form = renderer.window("Changing a Client Record")) != nullptr; }));
  QWidget* name = form->widget("CST:NAME");
  ASSERT_NE(name, nullptr);
  QApplication::setActiveWindow(&renderer.frame());
  name->setFocus(Qt::MouseFocusReason);
  test::typeInto(name, "Acme Logistics");

  auto answer = [this](QMessageBox::StandardButton button) {
    QMessageBox* box = nullptr;
    ASSERT_TRUE(test::waitFor([&] { return (box = renderer.messageBox()) != nullptr; }));
    EXPECT_EQ(box->windowTitle().toStdString(), "Save Record");
    test::click(box->button(button));
  };
  m().action("Button:Exit")->trigger();
  answer(QMessageBox::Cancel);
  test::waitFor([] { return false; }, 300);
  EXPECT_FALSE(ended.load()) << "Cancel keeps the program open";
  ASSERT_EQ(renderer.window("Changing a Client Record"), form);
  EXPECT_EQ(qobject_cast<QLineEdit*>(name)->text().toStdString(), "Acme Logistics");

  renderer.frame().close();
  answer(QMessageBox::Yes);
  ASSERT_TRUE(test::waitFor([this] { return ended.load(); }));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(test::rowsOf("SELECT NAME FROM custfile WHERE CLIENT_CODE = 'ACME'"),
            std::vector<std::string>{"Acme Logistics"});
}

}  // namespace
