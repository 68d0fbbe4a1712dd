// MDT_ServerStoppedMsg: the warning a despatch board shows when the device message
// server's heartbeat has stopped moving.
#include "jobs/despatch/devices/device_windows.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/window_manager.h"

using namespace vok::ui;

void MDT_ServerStoppedMsg(const std::string& messageText) {
  std::string shown = messageText.substr(0, 30);
  Window w("MDT Server has stopped", {0, 0, 180, 80});
  w.string("Line1", "MDT Job Despatching Server");
  w.string("Line2", "may not be running");
  Control& text = w.entry("MessageText", Binding::local(shown), "@s30");
  text.readOnly = true;
  const FormButtons buttons = declareFormButtons(w, {.ok = "OK", .cancel = "Cancel", .escCancels = false});
  WindowManager manager("MDT_ServerStoppedMsg", w);
  buttons.handTo(manager);
  manager.run();
}
