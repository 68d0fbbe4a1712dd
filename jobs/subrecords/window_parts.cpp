#include "jobs/subrecords/window_parts.h"

namespace vok::jobs {

void addFormButtons(ui::Window& w, ui::RecordForm& form) {
  ui::Control& ok = w.button("OK", "&OK");
  ok.tip = "Accept data and close the window";
  ok.isDefault = true;
  ui::Control& cancel = w.button("Cancel", "&Cancel");
  cancel.tip = "Cancel operation";
  form.setOkControl(&ok);
  form.setCancelControl(&cancel);
  w.alerts.insert(ui::Key::Esc);
}

ui::ListWindow::Buttons addListButtons(ui::Window& w, const char* add, const char* edit, const char* remove,
                                       const char* close) {
  ui::ListWindow::Buttons b;
  b.insert = &w.button("Insert", add);
  b.change = &w.button("Change", edit);
  b.remove = &w.button("Delete", remove);
  b.close = &w.button("Close", close);
  return b;
}

}  // namespace vok::jobs
