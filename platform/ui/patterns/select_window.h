#pragma once
// The selection window: one SQL list over one table, opened with the select request
// (4) to let the operator pick a row. Choosing (the Select button, a double click,
// Enter) reads the chosen row again whole from the table into the caller's buffer and
// answers completed (1); an empty list, Cancel, Close or Esc answer cancelled (2).
// Opened without a request the Select button is hidden.
#include "platform/table/relation_access.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/window_manager.h"

namespace vok::ui {

class SelectWindow : public WindowManager {
 public:
  SelectWindow(std::string procedure, Window& window, table::RelationAccess& relation, SqlList& list,
               Control& listControl, Control& selectButton, Control& leaveButton);

 protected:
  int init() override;
  int kill() override;
  int takeEvent(const Event& e) override;
  int takeAccepted(Control& c) override;
  int takeNewSelection(Control& c, const Event& e) override;
  int takeAlertKey(Key key, Control* focus) override;

 private:
  int choose();

  table::RelationAccess& relation_;
  SqlList& list_;
  Control& listControl_;
  Control& select_;
  Control& leave_;
  bool relationOpened_ = false;
};

}  // namespace vok::ui
