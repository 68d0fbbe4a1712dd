#pragma once
// The menus every program's frame carries alike: "&File" with printer set-up and Exit,
// "&Edit" with the clipboard, "&Window" with the arranging actions, and the rule that a
// tool the program is not put together with stays disabled.
#include <functional>
#include <string>

#include "platform/ui/frame_menu.h"

namespace vok::ui {

// One of the window system's own actions, with its status-bar text.
MenuItem& addStandardItem(FrameMenu& menu, int parent, std::string text, std::string message);

// "&File" (Print Setup, then what `fileItems` adds to it, then "E&xit" named `exitName`
// and run on the frame's thread) and "&Edit" (Cut, Copy, Paste). Returns the File menu.
int addFileAndEditMenus(FrameMenu& menu, const std::string& exitName,
                        const std::function<void(int file)>& fileItems = {});

// "&Window" with Tile, Cascade and Arrange Icons; returns it.
int addWindowMenu(FrameMenu& menu, std::string message = {});

// Disables every item whose procedure no library of this program registered.
void disableUnregisteredItems(FrameMenu& menu);

}  // namespace vok::ui
