#pragma once
// How the screen the user works in names a field of a table (its prompt), for a field
// rule's message: the access objects ask it when a rule refuses a value, so the message
// names the field as the user sees it. One per thread, set by a window while it runs, the
// previous one back when it ends.
#include <functional>
#include <string>

#include "platform/table/table_meta.h"

namespace vok::table {

// The name shown for field `field` (0-based) of `table`; empty where the screen shows
// none, and the rule's own field text is used.
using FieldShownAs = std::function<std::string(const TableMeta& table, int field)>;

class ShownFieldNames {
 public:
  explicit ShownFieldNames(FieldShownAs shownAs);
  ~ShownFieldNames();
  ShownFieldNames(const ShownFieldNames&) = delete;
  ShownFieldNames& operator=(const ShownFieldNames&) = delete;

  // The thread's current one (empty: none is set).
  static const FieldShownAs& current();

 private:
  FieldShownAs previous_;
};

}  // namespace vok::table
