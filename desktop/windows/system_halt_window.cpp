/*
 * Shows one check box bound straight to GLO.SYSTEMHALT, so a tick changes the shared flag at once,
 * before OK is pressed. On OK takeCompleted() copies the flag to the ini file; on closing kill()
 * looks at the response and, unless it is Completed, puts back the value kept in before_.
 */
#include "desktop/windows/system_halt_window.h"

#include <stdexcept>

#include "desktop/windows/kit_rights.h"
#include "dictionary/library/glo.h"
#include "platform/base/ini_file.h"
#include "platform/ui/request.h"
#include "platform/ui/rights.h"
#include "platform/ui/window_manager.h"
#include "services/settings/startup_options.h"

namespace vok::desktop {

namespace {

using namespace vok::ui;

class SystemHaltWindow : public WindowManager {
 public:
  explicit SystemHaltWindow(Window& w) : WindowManager("SystemHaltScreen", w), before_(GLO.SYSTEMHALT) {
    w.string("Explanation1", "Tick the \"System Halt\" flag to stop users");
    w.string("Explanation2", "from logging in to the system.");
    w.check("SystemHalt", "System Halt", Binding::local(GLO.SYSTEMHALT), "Y", "");
    w.string("Explanation3", "Untick to allow users to log in.");
    Control& ok = w.button("OK", "&OK");
    Control& cancel = w.button("Cancel", "&Cancel");
    setOkControl(&ok);
    setCancelControl(&cancel);
    w.alerts.insert(Key::Esc);
    protect(rightNameList({"Access"}));
  }

 protected:
  int takeCompleted() override {
    std::string path = GLO.INI_FILE.clip();
    // The path from haltIniPath() serves only when GLO.INI_FILE is blank.
    if (path.empty()) path = services::haltIniPath();
    try {
      // An unticked box leaves the flag as "", which is written as one blank; "Y" alone is written
      // as set.
      IniFile(path).update("Global", "SystemHalt", GLO.SYSTEMHALT == "Y" ? "Y" : " ");
    } catch (const std::exception&) {
      // A failed write is not reported: the next start simply finds the old flag.
    }
    return WindowManager::takeCompleted();
  }

  int kill() override {
    // The box works on the flag itself; a cancelled window leaves it as it was.
    if (response() != ui::response::Completed) GLO.SYSTEMHALT = before_;
    return WindowManager::kill();
  }

 private:
  Text<1> before_;
};

}  // namespace

}  // namespace vok::desktop

void SystemHaltScreen() {
  using namespace vok;
  // Without the right no window is built and the flag is not touched.
  if (!desktop::kitAccess("SystemHaltScreen")) return;
  ui::Window w("Set System Halt Flag", {0, 0, 200, 90});
  desktop::SystemHaltWindow window(w);
  window.run();
}
