#pragma once
// Names the service-side maintenance windows used before the window kit; they forward to
// platform/ui/patterns (form_builder.h, standard_list.h).
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/window.h"

namespace vok::maint {

using Parented = ui::Holding;

inline ui::Control& formButtons(ui::Window& w, ui::RecordForm& form, const char* ok, const char* cancel) {
  return ui::declareOkCancel(w, form, {.ok = ok, .cancel = cancel});
}

inline ui::ListWindow::Buttons listButtons(ui::Window& w, const char* add, const char* edit,
                                           const char* remove, const char* close) {
  return ui::declareListButtons(w, {.add = add, .edit = edit, .remove = remove, .close = close});
}

}  // namespace vok::maint
