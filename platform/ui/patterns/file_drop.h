#pragma once
// A drop list filled from a table: the values of one field of its rows in the order of
// one key; the choice goes into the form field the drop list is bound to. An empty
// form field selects nothing. Attached to its window's manager, it reads when attached
// and again with every reset of the window; load() reads it at any other time.
#include <string>

#include "platform/table/file_access.h"
#include "platform/ui/window.h"

namespace vok::ui {

class WindowManager;

class FileDrop {
 public:
  FileDrop(Control& drop, table::FileAccess& access, table::KeyId key, std::string_view shownField);
  // Reads the choices now and registers them to read again whenever `manager` resets its
  // window. The drop list must outlive the manager's run.
  void attach(WindowManager& manager);
  // Reads the choices; the table's record buffer is left as it was. False when the
  // table could not be opened (the drop list is then empty).
  bool load();

 private:
  Control& drop_;
  table::FileAccess& access_;
  table::KeyId key_;
  int field_;
};

}  // namespace vok::ui
