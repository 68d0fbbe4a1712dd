#include "services/windows/about_window.h"

#include <string>

#include "platform/ui/request.h"
#include "platform/ui/window_manager.h"

void ABOUTSCREEN() {
  using namespace vok::ui;
  Window w("About ...", {0, 0, 200, 110});
  int line = 0;
  for (const char* text : vok::windows::kAboutLines) w.string("Line" + std::to_string(++line), text);
  // The firm's name in Arial; its postal address, telephone and fax in Courier New, so
  // that they line up.
  w["Line3"].font.face = "Arial";
  for (const char* address : {"Line4", "Line5", "Line6"}) w[address].font.face = "Courier New";
  Control& ok = w.button("OK", "&OK");
  ok.isDefault = true;
  w.alerts.insert(Key::Esc);
  WindowManager window("AboutScreen", w);
  // OK and Esc both simply close the window.
  window.setCancelControl(&ok);
  window.run();
}
