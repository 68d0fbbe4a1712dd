#pragma once
// The list window: a list of one table's rows (an SQL list or a key-order browse) with
// Add, Edit, Delete (and View, Select) buttons that call the table's record form on
// the same thread (CALLUPDATE: GLOBALREQUEST set, the form called, GLOBALRESPONSE read):
//   - Add (also Insert) primes the buffer through the access object and calls with 1;
//     completed: the list reads its rows again, with the new row selected.
//   - Edit (also a double click; Enter) reads the selected row and calls with 2;
//     completed: the row is read again and shows its new values in place.
//   - Delete (also the Delete key) reads the row and calls with 3; completed: the list
//     reads its rows again.
//   - Opened with the select request, Enter and a double click choose the row instead,
//     and the Select button shows.
//   - Close (also Esc) ends the window: completed, or cancelled under the select request.
// A form called for a change or a view may move through the list's rows with its record
// buttons: the list selects the row in that direction and calls the form again for it.
// A list with a dependency list ("|SERVICE|") re-reads when the refresh notifier says so.
#include <functional>
#include <string>

#include "platform/table/relation_access.h"
#include "platform/ui/patterns/row_source.h"
#include "platform/ui/record_navigation.h"
#include "platform/ui/refresh_notifier.h"
#include "platform/ui/window_manager.h"

namespace vok::ui {

class ListWindow : public WindowManager, private RecordNavigator {
 public:
  ListWindow(std::string procedure, Window& window, table::RelationAccess& relation, RowSource& rows,
             Control& list);

  struct Buttons {
    Control* insert = nullptr;
    Control* change = nullptr;
    Control* remove = nullptr;
    Control* view = nullptr;
    Control* select = nullptr;
    Control* close = nullptr;
  };
  void setButtons(Buttons buttons) { buttons_ = buttons; }
  // The record form: a procedure that reads GLOBALREQUEST and leaves GLOBALRESPONSE.
  void setForm(std::function<void()> form) { form_ = std::move(form); }
  void setDependencies(std::string tables) { dependencies_ = std::move(tables); }

  // CALLUPDATE: calls the form with `request`; returns GLOBALRESPONSE as it left it.
  virtual int callUpdate(int request);
  RowSource& rows() { return rows_; }

 protected:
  int init() override;
  int kill() override;
  int takeEvent(const Event& e) override;
  int takeAccepted(Control& c) override;
  int takeNewSelection(Control& c, const Event& e) override;
  int takeAlertKey(Key key, Control* focus) override;
  void reset(bool force) override;

 private:
  int choose();
  bool canMove(int direction) const override;
  // Selects the row in `direction` from the selected one, reading pages as needed.
  bool move(int direction);

  table::RelationAccess& relation_;
  RowSource& rows_;
  Control& list_;
  Buttons buttons_;
  std::function<void()> form_;
  std::string dependencies_;
  RefreshMark mark_;
  bool relationOpened_ = false;
};

}  // namespace vok::ui
