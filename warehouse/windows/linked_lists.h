#pragma once
// A list window whose top list leads lists below it: each lower list shows the rows of
// the row highlighted in the list above ("1 = 2" when there is none) and runs its own
// Add, Edit and Delete buttons through its table's record form, on the same thread.
#include <functional>
#include <vector>

#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/sql_list.h"

namespace vok::wh {

struct ChildList {
  ui::SqlList* rows = nullptr;
  ui::Control* list = nullptr;
  table::RelationAccess* relation = nullptr;
  ui::ListWindow::Buttons buttons;
  // Sets the rows' condition from the highlighted row above (in its table's buffer);
  // `parentSelected` is false when the list above has no row.
  std::function<void(bool parentSelected)> filter;
  // The record form, called with GLOBALREQUEST set; may be empty.
  std::function<void()> form;
  // Called after a form completed (or the buttons' own actions ran), to follow on.
  std::function<void(int request)> afterForm;
};

class LinkedListWindow : public ui::ListWindow {
 public:
  using ui::ListWindow::ListWindow;

  // Lower lists, top to bottom: each follows the one before it (the first the top list).
  void addChild(ChildList child) { children_.push_back(std::move(child)); }
  ChildList& child(std::size_t i) { return children_.at(i); }
  // Reads the lists from `from` (0: the first lower list) down again.
  void reloadChildren(std::size_t from = 0);
  // The child form on `request`; returns GLOBALRESPONSE.
  int callChild(std::size_t i, int request);

 protected:
  int init() override;
  int takeEvent(const ui::Event& e) override;
  int takeNewSelection(ui::Control& c, const ui::Event& e) override;
  int takeAccepted(ui::Control& c) override;
  void reset(bool force) override;

 private:
  bool parentSelected(std::size_t i);
  std::vector<ChildList> children_;
};

}  // namespace vok::wh
