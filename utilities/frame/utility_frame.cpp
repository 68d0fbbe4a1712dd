/*
 * Puts the administrator's main window together and steers it from opening to close-down. init
 * checks the halt flag, connects and fills the menu; open then only posts an event, which
 * takeWindowEvent answers with the login. Menu commands arrive as posted events too and go through
 * choose, which starts a tool as a child thread. loggedIn_ ties logIn to kill, so that only a
 * login that succeeded is logged out.
 */
#include "utilities/frame/utility_frame.h"

#include "dictionary/library/glo.h"
#include "platform/base/ini_file.h"
#include "platform/security/secwin_api.h"
#include "platform/ui/frame_menu.h"
#include "platform/ui/message_window.h"
#include "platform/ui/procedure_registry.h"
#include "platform/ui/request.h"
#include "platform/ui/standard_menus.h"
#include "services/settings/connect_to_mysql.h"
#include "services/settings/startup_options.h"

namespace vok::utilities {

namespace {

// takeWindowEvent looks for a menu command before it compares this code, so the value must not be
// one that commandItem would answer to.
constexpr int kFinishOpening = 0x5554494C;

}  // namespace

// The third argument of addItem is the name choose looks up later, so it must match a registered
// procedure. Tools have to be registered before this runs, or their items end up disabled.
void buildUtilityMenu(ui::FrameMenu& menu) {
  ui::addFileAndEditMenus(menu, kExitItem);

  int tools = menu.addMenu("Utilities").id;
  menu.addItem(tools, "System Parameters", "BROWSESYSTABLE");
  menu.addItem(tools, "Configuration Parameters", "BROWSECONFIG");
  menu.addSeparator(tools);
  menu.addItem(tools, "System Counters", "BROWSECOUNTERS");
  menu.addSeparator(tools);
  menu.addItem(tools, "Search for Jobs From/To Company", "PRINTJOBSTOFROMCOYSEL");
  menu.addItem(tools, "Recreate Past Period Invoices", "RECREATECLIENTINVOICESEL");
  menu.addSeparator(tools);
  menu.addItem(tools, "Import Grid into MySQL tables", "IMPORTCSV_GRID");

  ui::addWindowMenu(menu);
  // A tool this program is not put together with stays disabled.
  ui::disableUnregisteredItems(menu);
}

UtilityFrame::UtilityFrame() : WindowManager("Main", window_), window_(kCaption) {}

UtilityFrame::~UtilityFrame() = default;

int UtilityFrame::init() {
  const std::string iniPath = services::haltIniPath();
  GLO.INI_FILE = iniPath;
  // Only the first character counts: "Yes" becomes "Y" and halts.
  GLO.SYSTEMHALT = IniFile(iniPath).fetch("Global", "SystemHalt").substr(0, 1);
  if (GLO.SYSTEMHALT == "Y") {
    ui::message(kHaltMessage, "Information", Icon::Exclamation, Button::Ok, Button::Ok);
    return Level::Notify;  // nothing was opened, so nothing is closed
  }
  // No start-up options are loaded: the tools read what they need themselves.
  CONNECTTOMYSQL();
  buildUtilityMenu(window_.menu);
  return WindowManager::init();
}

int UtilityFrame::open() {
  int level = WindowManager::open();
  ui::Event e;
  e.kind = ui::EventKind::Posted;
  e.code = kFinishOpening;
  post(e);  // the login runs once the frame shows
  return level;
}

bool UtilityFrame::logIn() {
  std::int32_t handle = ds_LoginText(std::string(kAppName) + " | Main", "", "", 96);
  // loggedIn_ stays false here, so when the caller closes the frame kill logs nobody out.
  if (handle == 0) return false;
  security::setAppLoginHandle(handle);
  loggedIn_ = true;
  GLO.LOGIN_NAME = ds_CurrentName(handle);
  GLO.LOGIN_ID = ds_CurrentLogin(handle);
  return true;
}

int UtilityFrame::takeWindowEvent(const ui::Event& e) {
  if (e.kind == ui::EventKind::Posted) {
    if (ui::MenuItem* item = ui::commandItem(window_.menu, e)) {
      if (window_.menu.usable(*item)) choose(*item);
      return Level::Benign;
    }
    if (e.code == kFinishOpening) {
      if (!logIn()) closeWindow(ui::response::Cancelled);
      return Level::Benign;
    }
  }
  return WindowManager::takeWindowEvent(e);
}

void UtilityFrame::choose(ui::MenuItem& item) {
  if (item.name == kExitItem) {
    closeWindow(ui::response::Completed);
    return;
  }
  if (item.runOn == ui::RunOn::Standard) return;  // the renderer's own action
  ui::Procedure procedure = ui::findProcedure(item.procedure);
  if (!procedure) return;
  // The lambda owns the procedure because the local is gone once choose returns, while the thread
  // may still be running.
  children_.start([procedure = std::move(procedure)] { procedure({}); });
}

int UtilityFrame::kill() {
  // The tools close first, while the operator is still logged in.
  children_.closeAll();
  if (loggedIn_) ds_Logout(security::appLoginHandle());
  // Cleared so that a second kill does not log out again.
  loggedIn_ = false;
  return WindowManager::kill();
}

void runUtilityFrame() {
  UtilityFrame frame;
  frame.run();
}

}  // namespace vok::utilities
