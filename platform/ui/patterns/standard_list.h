#pragma once
// Declaring a standard list window: the list box, its search bar and its row of buttons
// (Add, Edit, Delete and Close; View and Select where a list has them) in one call each,
// and the rights the buttons ask for.
//
//   Control& list = w.list("List");
//   Control& locator = declareKeyLocator(w, "Service", "@s10");
//   auto buttons = declareListButtons(w);
//   KeyBrowse rows(w, list, ACCESS_SERVICE, SERVICE.BY_SERVICE);
//   ...
//   ListWindow browse("BrowseSERVICE", w, RELATE_SERVICE, rows, list);
//   browse.setButtons(buttons);
//   protectByButtons(browse, buttons);  // "Access", "Add", "Change", "Delete"
#include <functional>
#include <string>

#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/window.h"

namespace vok::ui {

// Which buttons and their texts; an empty text leaves the button out. They are declared
// in this order: Select, View, Add, Edit, Delete, Close.
struct ListButtonTexts {
  std::string add = "&Add";
  std::string edit = "&Edit";
  std::string remove = "&Delete";
  std::string close = "&Close";
  std::string view;
  std::string select;
  // Close is declared even with an empty text (a few lists show a Close without one;
  // the button still closes the list and keeps its place in the window's order).
  bool closeWithoutText = false;
};
ListWindow::Buttons declareListButtons(Window& w, const ListButtonTexts& texts = {});
// The same with controls declared between Delete and Close, in the window's order (a
// search bar or a second list with its own buttons standing before Close).
ListWindow::Buttons declareListButtons(Window& w, const ListButtonTexts& texts,
                                       const std::function<void()>& beforeClose);
// The buttons of a list that only chooses: Select and Close.
inline ListWindow::Buttons declareSelectButtons(Window& w, std::string select = "&Select",
                                                std::string close = "&Close") {
  return declareListButtons(
      w, {.add = {}, .edit = {}, .remove = {}, .close = std::move(close), .select = std::move(select)});
}

// The selection bar of a list whose rows the operator chooses by criteria typed above
// it: "&Get Records" reads the rows again by the criteria, and the button that clears
// the criteria (an icon, a "Clear" text button, or none).
enum class ClearButton { Icon, Text, None };
struct SelectionBarLook {
  ClearButton clear = ClearButton::Icon;
  std::string clearTip = "Clear the selection";  // the icon's tip
  bool clearFirst = false;                       // the clear button stands before Get Records
  std::string getName = "GetRecords";
  std::string clearName = "ClearSelection";
};
struct SelectionBar {
  Control& getRecords;
  Control* clear = nullptr;
  bool isGetRecords(const Control& c) const { return c.id == getRecords.id; }
  bool isClear(const Control& c) const { return clear && c.id == clear->id; }
};
SelectionBar declareSelectionBar(Window& w, const SelectionBarLook& look = {});

// The search entry of a key-order list after its prompt (none when `prompt` is empty).
Control& declareKeyLocator(Window& w, std::string prompt, std::string picture, std::string tip = {});

// The list asks for the rights "Access", "Add", "Change" and "Delete"; without one the
// button that needs it is disabled (hidden with `hide`).
void protectByButtons(ListWindow& list, const ListWindow::Buttons& buttons, bool hide = false);

}  // namespace vok::ui
