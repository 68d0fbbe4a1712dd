#pragma once
// Pieces the warehouse windows declare the same way: a form's OK and Cancel buttons, a
// list's buttons, and the look-up of a code typed into a form.
#include <functional>
#include <string>

#include "platform/table/file_access.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/request.h"
#include "platform/ui/window.h"

namespace vok::wh {

// The OK and Cancel buttons of a record form, handed to the form; Esc cancels.
inline ui::Control& formButtons(ui::Window& w, ui::WindowManager& form) {
  ui::Control& ok = w.button("OK", "&OK");
  ok.isDefault = true;
  ok.tip = "Accept data and close the window";
  ui::Control& cancel = w.button("Cancel", "&Cancel");
  cancel.tip = "Cancel operation";
  form.setOkControl(&ok);
  form.setCancelControl(&cancel);
  w.alerts.insert(ui::Key::Esc);
  return ok;
}

inline ui::ListWindow::Buttons listButtons(ui::Window& w, const char* add = "Add", const char* edit = "Edit",
                                           const char* remove = "Delete") {
  return {.insert = &w.button("Insert", add),
          .change = &w.button("Change", edit),
          .remove = &w.button("Delete", remove),
          .close = &w.button("Close", "Close")};
}

// A code typed into a form: blank is accepted (unless required); a code found by its key
// stands; otherwise the selection window runs with the select request and, when the
// operator chooses a row, `take` copies its code into the field. False: the cursor goes
// back to the field and the value is not accepted.
inline bool lookUpCode(const std::string& typed, bool required, const std::function<bool()>& found,
                       const std::function<void()>& selectWindow, const std::function<void()>& take) {
  if (typed.find_first_not_of(' ') == std::string::npos && !required) return true;
  if (found()) return true;
  GLOBALREQUEST = static_cast<std::uint8_t>(ui::request::Select);
  selectWindow();
  if (GLOBALRESPONSE != ui::response::Completed) return false;
  take();
  return true;
}

}  // namespace vok::wh
