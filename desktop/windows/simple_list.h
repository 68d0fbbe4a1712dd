#pragma once
// Lists that the desktop windows fill themselves (rows that come from the login kit or
// the network, not from one table): columns, and rows of plain cell texts.
#include <string>
#include <vector>

#include "platform/ui/window.h"

namespace vok::desktop {

using Cells = std::vector<std::string>;

// Replaces the rows of `list`; the selection stays on the same row number when it
// still exists.
void fillList(ui::Window& window, ui::Control& list, const std::vector<Cells>& rows);

// The selected row (0-based) of `list`, or -1.
int selectedRow(const ui::Window& window, const ui::Control& list);

// Sets one cell's text.
void setCell(ui::Window& window, ui::Control& list, int row, int column, std::string text);

}  // namespace vok::desktop
