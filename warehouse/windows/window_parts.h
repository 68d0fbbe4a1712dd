#pragma once
// Pieces the warehouse windows declare the same way: the texts of a list's buttons and
// the look-up of a code typed into a form.
#include <functional>
#include <string>

#include "platform/table/file_access.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/request.h"
#include "platform/ui/window.h"

namespace vok::wh {

// The texts of a warehouse list's buttons (no accelerator letters).
inline const ui::ListButtonTexts kListButtonTexts{
    .add = "Add", .edit = "Edit", .remove = "Delete", .close = "Close"};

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
