/*
 * Builds the File, Edit and Window menus that frames share and disables items whose procedure is
 * not registered. The menu builders return the new menu's id, under which a program can add
 * further items.
 */
#include "platform/ui/standard_menus.h"

#include "platform/ui/procedure_registry.h"

namespace vok::ui {

MenuItem& addStandardItem(FrameMenu& menu, int parent, std::string text, std::string message) {
  MenuItem& item = menu.addItem(parent, std::move(text), {}, RunOn::Standard);
  item.message = std::move(message);
  return item;
}

int addFileAndEditMenus(FrameMenu& menu, const std::string& exitName,
                        const std::function<void(int file)>& fileItems) {
  int file = menu.addMenu("&File").id;
  addStandardItem(menu, file, "P&rint Setup...", "Setup Printer");
  // fileItems is empty by default, and calling an empty std::function throws. Running it here
  // places its items between Print Setup and Exit.
  if (fileItems) fileItems(file);
  MenuItem& exit = menu.addItem(file, "E&xit", {}, RunOn::FrameThread);
  exit.name = exitName;
  exit.message = "Exit this application";

  int edit = menu.addMenu("&Edit").id;
  addStandardItem(menu, edit, "Cu&t", "Remove item to Windows Clipboard");
  addStandardItem(menu, edit, "&Copy", "Copy item to Windows Clipboard");
  addStandardItem(menu, edit, "&Paste", "Paste contents of Windows Clipboard");
  return file;
}

int addWindowMenu(FrameMenu& menu, std::string message) {
  int window = menu.addMenu("&Window", 0, std::move(message)).id;
  addStandardItem(menu, window, "T&ile", "Make all open windows visible");
  addStandardItem(menu, window, "&Cascade", "Stack all open windows");
  addStandardItem(menu, window, "&Arrange Icons", "Align all window icons");
  return window;
}

// Looks at the items present now and only ever sets the flag, so it belongs after the menu is
// filled. Items without a procedure and standard actions are left alone.
void disableUnregisteredItems(FrameMenu& menu) {
  for (MenuItem& item : menu.items())
    if (!item.procedure.empty() && item.runOn != RunOn::Standard && !hasProcedure(item.procedure))
      item.disabled = true;
}

}  // namespace vok::ui
