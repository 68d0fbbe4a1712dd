#pragma once
// Keys a window can alert (ask to be told about) and the event source can press. A
// renderer maps its toolkit's key codes onto these.
namespace vok::ui {

enum class Key {
  None,
  Enter,
  Esc,
  Tab,
  Insert,
  Delete,
  MouseLeft2,      // double click of the left button
  CtrlF8,          // the rights editor of the window's procedure
  CtrlH,           // field history (form style A)
  CtrlApostrophe,  // field history (form style B)
  Up,
  Down,
  PageUp,
  PageDown,
  Home,
  End,
  F2,
};

const char* keyName(Key key);

}  // namespace vok::ui
