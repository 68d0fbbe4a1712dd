/*
 * Joins, empties and searches the loaded page of a list; rows outside that page are unknown here.
 */
#include "platform/ui/list_model.h"

namespace vok::ui {

std::string ListRow::texts(std::string_view separator) const {
  std::string out;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i) out += separator;
    out += cells[i].text;
  }
  return out;
}

// Columns, sort order and page size stay, ready for the next load; changed() raises the version.
void ListModel::clear() {
  rows.clear();
  selected = -1;
  moreBefore = moreAfter = false;
  changed();
}

namespace {
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}
}  // namespace

// Case counts, and a row too short to have the column is passed over.
int ListModel::find(int column, std::string_view text) const {
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (column >= 0 && column < static_cast<int>(rows[i].cells.size()) &&
        trimmed(rows[i].cells[column].text) == trimmed(text))
      return static_cast<int>(i);
  return -1;
}

}  // namespace vok::ui
