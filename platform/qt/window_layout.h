#pragma once
// Puts the widgets of a window's controls in their places, within the room the screen
// gives the window. A window whose controls declare their geometry gets it, scaled
// (units.h) and shrunk further where it would not fit the room; a window that leaves
// it to the renderer is laid out in rows: prompt and field pairs in a two-column grid
// (a field marked beside stands in the row before it, so a row's prompt shows once;
// fields that open a titled group without prompts take the whole width), runs of
// buttons in a row at the right, lists stretched, and groups, options and tab pages
// holding their own controls the same way. Controls placed directly on the window that
// name columns stand side by side in them, and a column, or a tab page, taller than the
// room flows on into further columns. Toolbar buttons go in a row above the rest.
#include <QWidget>
#include <vector>

#include "platform/ui/window_snapshot.h"

namespace vok::qt {

// True when some control of the window has a declared size.
bool declaresGeometry(const ui::WindowSnapshot& window);

// `widgets[id - 1]` shows control `id`; they become children of `window`. `room` is the
// most the window's contents may take (empty: no limit). Returns the pixels a toolbar
// row adds above the declared geometry (0 for a window laid out in rows).
int layOutWindow(QWidget* window, const ui::WindowSnapshot& snapshot, const std::vector<QWidget*>& widgets,
                 QSize room = {});

}  // namespace vok::qt
