#pragma once
// A drop list filled from a table: the values of one field of its rows in the order of
// one key; the choice goes into the form field the drop list is bound to. An empty
// form field selects nothing. It reads again whenever load() is called (the window's
// reset).
#include <string>

#include "platform/table/file_access.h"
#include "platform/ui/window.h"

namespace vok::ui {

class FileDrop {
 public:
  FileDrop(Control& drop, table::FileAccess& access, table::KeyId key, std::string_view shownField);
  bool load();

 private:
  Control& drop_;
  table::FileAccess& access_;
  table::KeyId key_;
  int field_;
};

}  // namespace vok::ui
