#include "desktop/frame/main_frame.h"

#include "desktop/frame/app_name.h"
#include "desktop/frame/first_administrator.h"
#include "desktop/frame/frame_identity.h"
#include "desktop/frame/listen_options.h"
#include "desktop/frame/main_menu.h"
#include "desktop/frame/menu_options.h"
#include "desktop/frame/user_manual.h"
#include "dictionary/library/glo.h"
#include "dictionary/library/vokdbsupdate.h"
#include "platform/base/text_util.h"
#include "platform/db/connection.h"
#include "platform/net/net_log.h"
#include "platform/security/secwin_api.h"
#include "platform/ui/message_window.h"
#include "platform/ui/procedure_registry.h"
#include "platform/ui/request.h"
#include "platform/ui/thread_context.h"
#include "platform/ui/unsaved_windows.h"
#include "platform/ui/window_position.h"
#include "services/mail/email_setup.h"
#include "services/settings/startup_options.h"
#include "services/settings/timezone_schedule.h"

namespace vok::desktop {

namespace {

// The event the frame posts to itself: the second half of its opening.
constexpr int kFinishOpening = 0x4F50454E;

ui::Event posted(int code, std::string text = {}) {
  ui::Event e;
  e.kind = ui::EventKind::Posted;
  e.code = code;
  e.text = std::move(text);
  return e;
}

}  // namespace

MainFrame::MainFrame() : WindowManager("Main", window_), window_(kDesignedCaption) {
  window_.string("GLO:LOGIN_NAME", "").at.width = 25 * 4;
  window_.string("GLO:LOGIN_ID", "").at.width = 12 * 4;
}

MainFrame::~MainFrame() = default;

int MainFrame::init() {
  INITIALISEAPP();
  if (GLO.SYSTEMHALT == "Y") {
    ui::message(kHaltMessage, "Information", Icon::Exclamation, Button::Ok, Button::Ok);
    return Level::Notify;  // nothing was opened, so nothing is closed
  }
  MenuOptions options = menuOptionsFromGlobals();
  buildMainMenu(window_.menu, options.siteEdition);
  hideByOptions(window_.menu, options);
  missing_ = disableMissingProcedures(window_.menu);
  startCloseDownServer();
  if (!refresh_.start(clip(AppNameDesc.view()), desktopListenOptions()))
    net::netLog("Main: the refresh notifier could not be opened; other copies will not be told of changes");
  return WindowManager::init();
}

void MainFrame::startCloseDownServer() {
  net::CloseDownServer& server = closeDown_.server();
  server.defaultWarningMessage = kWarningText;
  server.defaultCloseDownMessage = kCloseDownText;
  server.warningTimer = 6000;
  server.closeDownTimer = 1000;
  const std::string program = clip(AppNameDesc.view());
  serverStarted_ =
      closeDown_.start(program, program, closeFrameOnThread(ui::currentThreadNo()), desktopListenOptions());
  if (!serverStarted_) net::netLog("Main: the close-down server could not be started");
}

int MainFrame::open() {
  int level = WindowManager::open();
  // The login and what follows it run once the frame shows.
  post(posted(kFinishOpening));
  return level;
}

bool MainFrame::firstAdministrator() {
  switch (ensureFirstAdministrator()) {
    case FirstAdministrator::NotNeeded:
    case FirstAdministrator::Created:
      return true;
    case FirstAdministrator::Missing:
      ui::message(kNoOperatorText, "First Start", Icon::Exclamation, Button::Ok, Button::Ok);
      return false;
    case FirstAdministrator::Failed:
      ui::message(
          "The first administrator could not be created: the password is too weak or the database "
          "cannot be written.",
          "First Start", Icon::Exclamation, Button::Ok, Button::Ok);
      return false;
  }
  return false;
}

bool MainFrame::finishOpening() {
  if (!firstAdministrator()) return false;
  std::string text = clip(AppNameDesc.view()) + " | Main";
  std::int32_t handle = ds_LoginText(text, "", "", 96);
  if (handle == 0) return false;
  security::setAppLoginHandle(handle);
  CHECKTIMEZONESCHEDULE();
  GLO.LOGIN_NAME = ds_CurrentName(handle);
  GLO.LOGIN_ID = ds_CurrentLogin(handle);
  // From here on the operator's windows open where this operator left them in this company.
  ui::keepPositionsIn(ui::operatorPositionsFile(
      companyOfConnection(db::Connection::defaultConnectionString()), GLO.LOGIN_ID.clip()));
  EMAIL_SETUP();
  window_.title = operatorCaption(kDesignedCaption, GLO.LOGIN_NAME.view(), GLO.LOGIN_ID.view());
  window_["GLO:LOGIN_NAME"].text = GLO.LOGIN_NAME.clip();
  window_["GLO:LOGIN_ID"].text = GLO.LOGIN_ID.clip();
  if (serverStarted_) closeDown_.server().setDescription(window_.title);
  GLO.LOGIN_BRANCH = "";
  if (!readLoginBranch(GLO.LOGIN_ID.view()))
    ui::message(kBranchReadError, "Error", Icon::None, Button::Ok, Button::Ok);
  return CHECKDATABASESCHEMAUPDATE();
}

int MainFrame::takeWindowEvent(const ui::Event& e) {
  if (e.kind == ui::EventKind::Posted) {
    if (ui::MenuItem* item = ui::commandItem(window_.menu, e)) {
      if (window_.menu.usable(*item)) choose(*item);
      return Level::Benign;
    }
    switch (e.code) {
      case kFinishOpening:
        if (!finishOpening()) closeWindow(ui::response::Cancelled);
        return Level::Benign;
      default:
        break;
    }
  }
  return WindowManager::takeWindowEvent(e);
}

void MainFrame::choose(ui::MenuItem& item) {
  if (item.name == kExitItem || item.name == "Button:Exit") {
    if (children_.askToClose()) closeWindow(ui::response::Completed);
    return;
  }
  if (item.name == kManualItem) {
    openManual();
    return;
  }
  if (item.runOn == ui::RunOn::Standard) return;  // the renderer's own action
  if (item.procedure.rfind("ds_", 0) == 0) {
    runKitItem(item.procedure);
    return;
  }
  ui::Procedure procedure = ui::findProcedure(item.procedure);
  if (!procedure) return;
  std::string argument = item.hasArgument ? item.argument : std::string();
  if (item.runOn == ui::RunOn::FrameThread) {
    procedure(argument);  // the frame waits for it
    return;
  }
  children_.start([procedure = std::move(procedure), argument] { procedure(argument); });
}

// Closing the frame closes the windows the menu started first, each as its close box
// would: a form holding changes asks its own question, and the operator may save, let
// the changes go, or keep the program open. An administrator's shut-down asks nothing.
int MainFrame::takeCloseEvent() {
  if (ui::closingOverChanges()) return Level::Benign;
  return children_.askToClose() ? Level::Benign : Level::Notify;
}

void MainFrame::runKitItem(const std::string& operation) {
  std::int32_t handle = security::appLoginHandle();
  if (operation == kit::LockScreen) {
    // Logging out from the lock screen ends the session, and with it the program.
    if (!ds_LockScreen(handle)) closeWindow(ui::response::Cancelled);
  } else if (operation == kit::ChangePassword) {
    ds_changepassword(handle);
  } else if (operation == kit::OperatorBrowse) {
    ds_operatorbrowse(handle);
  } else if (operation == kit::LoggedIn) {
    ds_CurrentlyLoggedIn(handle);
  }
}

void MainFrame::openManual() {
  if (!openUserManual())
    ui::message("The user manual cannot be found: " + userManualPath().string(), "User Manual",
                Icon::Exclamation, Button::Ok, Button::Ok);
}

int MainFrame::kill() {
  // The windows the menu started close first, while the operator is still logged in
  // (they may ask for rights or save as they close).
  children_.closeAll();
  ui::setClosingOverChanges(false);
  if (std::int32_t handle = security::appLoginHandle()) ds_Logout(handle);
  if (serverStarted_) closeDown_.stop();  // the server, and its windows, end with the frame
  serverStarted_ = false;
  int level = WindowManager::kill();
  ui::keepPositionsIn({});  // the operator's positions file goes with the operator
  refresh_.stop();
  return level;
}

}  // namespace vok::desktop

void Main() {
  vok::desktop::MainFrame frame;
  frame.run();
}
