/*
 * Declares the controls of a list window by successive calls on the window, then ties the buttons
 * to rights. declareListButtons fills a slot only for a button it declares, and protectByButtons
 * skips the null ones.
 */
#include "platform/ui/patterns/standard_list.h"

#include "platform/ui/rights.h"

namespace vok::ui {

ListWindow::Buttons declareListButtons(Window& w, const ListButtonTexts& t) {
  return declareListButtons(w, t, {});
}

ListWindow::Buttons declareListButtons(Window& w, const ListButtonTexts& t,
                                       const std::function<void()>& beforeClose) {
  ListWindow::Buttons b;
  // The slot is left untouched when the text is empty, so the texts of declareSelectButtons fill
  // only select and close.
  auto declare = [&](Control*& slot, const char* name, const std::string& text) {
    if (!text.empty()) slot = &w.button(name, text);
  };
  declare(b.select, "Select", t.select);
  declare(b.view, "View", t.view);
  declare(b.insert, "Insert", t.add);
  declare(b.change, "Change", t.edit);
  declare(b.remove, "Delete", t.remove);
  if (beforeClose) beforeClose();
  // The flag counts only while the text is empty; with neither, no Close is declared.
  if (t.closeWithoutText && t.close.empty())
    b.close = &w.iconButton("Close", icon::Close, "Close");
  else
    declare(b.close, "Close", t.close);
  return b;
}

SelectionBar declareSelectionBar(Window& w, const SelectionBarLook& look) {
  auto clear = [&]() -> Control* {
    switch (look.clear) {
      case ClearButton::Icon:
        return &w.iconButton(look.clearName, icon::Clear, look.clearTip);
      case ClearButton::Text:
        return &w.button(look.clearName, "Clear");
      case ClearButton::None:
        break;
    }
    return nullptr;
  };
  // Each run of clear() declares a control, so it is called once: here, or after Get Records in
  // the return.
  Control* first = look.clearFirst ? clear() : nullptr;
  Control& get = w.button(look.getName, "&Get Records");
  return {get, look.clearFirst ? first : clear()};
}

Control& declareKeyLocator(Window& w, std::string prompt, std::string picture, std::string tip) {
  if (!prompt.empty()) w.prompt("Locator:Prompt", std::move(prompt));
  Control& locator = w.entry("Locator", Binding(), std::move(picture));
  if (!tip.empty()) locator.tip = std::move(tip);
  return locator;
}

void protectByButtons(ListWindow& list, const ListWindow::Buttons& buttons, bool hide) {
  // The numbers below are positions in this list counted from 0 (Add 1, Change 2, Delete 3), so
  // the order of the names must match them.
  list.protect(rightNameList({"Access", "Add", "Change", "Delete"}));
  if (buttons.insert) list.restrictControl(1, *buttons.insert, hide);
  if (buttons.change) list.restrictControl(2, *buttons.change, hide);
  if (buttons.remove) list.restrictControl(3, *buttons.remove, hide);
}

}  // namespace vok::ui
