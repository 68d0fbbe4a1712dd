#pragma once
// One reference table's list and form, declared as data: the list's title, columns and
// search box, the form's fields with their prompts, and the few points where a table's
// windows differ from the others. `browseReference` and `updateReference` build the
// windows from such a declaration.
#include <vector>

#include "platform/table/record_member.h"

namespace vok::mnt {

struct ReferenceColumn {
  const char* header;        // "" for a list without headings
  table::MemberField field;  // `&dict::AGENT_Record::NAME`
  int width;                 // display width
};

struct ReferenceField {
  table::MemberField field;
  const char* prompt;  // null: the entry has no prompt of its own
  int chars;           // how many characters the entry takes
  bool capitals;       // what is typed is turned into capitals
  bool notes = false;  // a multi-line text box
};

struct ReferenceTable {
  const char* label;      // the table's label ("SERVTYPE"); names the procedures too
  const char* listTitle;  // "Service Types"
  const char* formTitle;  // the designed form title, shown until the action message replaces it
  table::KeyId sortKey;   // the key ordering the first column
  bool search;            // the list has a search box on its first column
  std::vector<ReferenceColumn> columns;
  std::vector<ReferenceField> fields;
  const char* refreshList;  // sent after a save and after a delete request
  // Where a table leaves the common shape.
  bool plainButtonTexts = false;  // "Add", "Edit", "Delete", "Close" without accelerators
  bool formToolbar = true;        // the toolbar's record buttons act on the form
  bool buttonsFirst = false;      // the form's tab order starts with OK and Cancel
};

// The list of the table: an SQL list of its rows in key order calling its form.
void browseReference(const ReferenceTable& table);
// The record form of the table for the request in GLOBALREQUEST.
void updateReference(const ReferenceTable& table);

}  // namespace vok::mnt
