#pragma once
// Pieces every sub-record window of the job declares the same way: the OK and Cancel
// buttons of a record form, and the buttons of a list that calls a form.
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"

namespace vok::jobs {

// "&OK" (tip "Accept data and close the window") and "&Cancel" (tip "Cancel
// operation"), handed to the form as its OK and Cancel; Esc cancels.
void addFormButtons(ui::Window& w, ui::RecordForm& form);

// A list's Add, Edit, Delete and close buttons with the texts given.
ui::ListWindow::Buttons addListButtons(ui::Window& w, const char* add, const char* edit, const char* remove,
                                       const char* close);

}  // namespace vok::jobs
