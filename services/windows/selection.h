#pragma once
// The look shared by the common selection windows: one SQL list over one table, an
// optional search box working on the sort column, a "&Select" button and a button that
// leaves (Cancel or Close). Each window of the family declares its columns and its
// condition on a Selection and runs it; the selection-window pattern does the rest
// (request and response, reading the chosen row again whole into the caller's buffer).
#include <string>
#include <vector>

#include "platform/db/param.h"
#include "platform/table/relation_access.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/window.h"

namespace vok::windows {

struct SelectionLook {
  std::string procedure;  // the procedure name: window position key and error-object name
  std::string title;
  int width = 0, height = 0;  // designed size in dialog units
  bool search = false;        // a search box ("&Search:") with its clear button
  std::string leave = "Close";
  bool leaveFirst = false;   // the leave button before "&Select"
  bool plainCancel = false;  // Cancel is the window's cancel control, Esc not alerted
  bool openRelated = false;  // open the tables related to the table as well
};

class Selection {
 public:
  Selection(SelectionLook look, table::RelationAccess& relation, std::string alias);

  // A list column showing the field `member` names (`&CUSTFILE_Record::NAME`), sorting by
  // `key` when given.
  void column(std::string header, const table::MemberField& field, table::KeyId key, std::string picture,
              int width, char align = 'L');
  void column(std::string header, const table::MemberField& field, std::string picture, int width,
              char align = 'L');
  // A column fetched for the row but not shown.
  void fetchOnly(const table::MemberField& field, table::KeyId key);
  // The window's condition, on the rows of its own table.
  template <class Record>
  void keepTo(const table::Where<Record>& conditions) {
    rows_.setWhere(conditions);
  }

  ui::Window& window() { return window_; }
  ui::SqlList& list() { return rows_; }

  // Runs the window on the calling thread; GLOBALRESPONSE holds the outcome.
  void run();

 private:
  SelectionLook look_;
  table::RelationAccess& relation_;
  ui::Window window_;
  ui::Control& listControl_;
  ui::SqlList rows_;
};

// True when `typed` (trailing blanks cut) is the "*ALL" of the windows that know it.
bool isAll(std::string_view typed);

}  // namespace vok::windows
