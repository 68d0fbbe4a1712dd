/*
 * Fills, reads and patches list models held by the window, and reports each change through
 * changed() after the model is complete.
 */
#include "desktop/windows/simple_list.h"

namespace vok::desktop {

void fillList(ui::Window& window, ui::Control& list, const std::vector<Cells>& rows) {
  ui::ListModel& m = window.listOf(list);
  int selected = m.selected;
  m.rows.clear();
  for (const Cells& cells : rows) {
    ui::ListRow row;
    for (const std::string& text : cells) row.cells.push_back({.text = text});
    m.rows.push_back(std::move(row));
  }
  // Keeps the row number, not the row's content. With row 4 selected, six new rows keep 4, while
  // three give -1 and then 0. An empty list ends at -1.
  m.selected = selected < static_cast<int>(m.rows.size()) ? selected : -1;
  if (m.selected < 0 && !m.rows.empty()) m.selected = 0;
  m.moreBefore = m.moreAfter = false;
  m.changed();
}

int selectedRow(const ui::Window& window, const ui::Control& list) {
  const ui::ListModel& m = window.listOf(list);
  return m.hasSelection() ? m.selected : -1;
}

void setCell(ui::Window& window, ui::Control& list, int row, int column, std::string text) {
  ui::ListModel& m = window.listOf(list);
  // A row or column out of range is ignored without a change notice.
  if (row < 0 || row >= static_cast<int>(m.rows.size())) return;
  auto& cells = m.rows[static_cast<std::size_t>(row)].cells;
  if (column < 0 || column >= static_cast<int>(cells.size())) return;
  cells[static_cast<std::size_t>(column)].text = std::move(text);
  m.changed();
}

}  // namespace vok::desktop
