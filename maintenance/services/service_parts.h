#pragma once
// Pieces the service-side maintenance windows declare the same way.
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/window.h"

namespace vok::maint {

// While it lives, every control declared on `w` that has no holder yet belongs to
// `holder` (a tab or a group).
class Parented {
 public:
  Parented(ui::Window& w, ui::Control& holder) : w_(w), holder_(holder.id), first_(w.count() + 1) {}
  ~Parented() {
    for (int id = first_; id <= w_.count(); ++id)
      if (w_.control(id).parent == 0) w_.control(id).parent = holder_;
  }
  Parented(const Parented&) = delete;
  Parented& operator=(const Parented&) = delete;

 private:
  ui::Window& w_;
  int holder_;
  int first_;
};

// The OK and Cancel buttons of a record form, handed to the form; Esc cancels. Returns OK.
inline ui::Control& formButtons(ui::Window& w, ui::RecordForm& form, const char* ok, const char* cancel) {
  ui::Control& okButton = w.button("OK", ok);
  okButton.isDefault = true;
  ui::Control& cancelButton = w.button("Cancel", cancel);
  form.setOkControl(&okButton);
  form.setCancelControl(&cancelButton);
  w.alerts.insert(ui::Key::Esc);
  return okButton;
}

// A list's Add, Edit, Delete and Close buttons with the texts given.
inline ui::ListWindow::Buttons listButtons(ui::Window& w, const char* add, const char* edit,
                                           const char* remove, const char* close) {
  return {.insert = &w.button("Insert", add),
          .change = &w.button("Change", edit),
          .remove = &w.button("Delete", remove),
          .close = &w.button("Close", close)};
}

}  // namespace vok::maint
