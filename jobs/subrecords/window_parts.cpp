/*
 * Passes the button requests of the sub-record windows on to the shared form and list helpers, so
 * that a change there reaches the windows that use these functions.
 */
#include "jobs/subrecords/window_parts.h"

#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/standard_list.h"

namespace vok::jobs {

void addFormButtons(ui::Window& w, ui::RecordForm& form) { ui::declareOkCancel(w, form, {.tips = true}); }

ui::ListWindow::Buttons addListButtons(ui::Window& w, const char* add, const char* edit, const char* remove,
                                       const char* close) {
  return ui::declareListButtons(w, {.add = add, .edit = edit, .remove = remove, .close = close});
}

}  // namespace vok::jobs
