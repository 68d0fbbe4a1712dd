/*
 * Turns a Qt key press into one of the runtime's keys from its key code and its Ctrl, Alt and
 * Shift state, keeping nothing between calls; ListTable::keyPressEvent switches on the result.
 */
#include "platform/qt/key_map.h"

namespace vok::qt {

ui::Key runtimeKey(const QKeyEvent& event) {
  // Other modifier bits are masked off: Qt reports Enter on the number pad with KeypadModifier,
  // which would otherwise fail the NoModifier test below and give None.
  const auto mods = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
  const int key = event.key();
  if (mods == Qt::ControlModifier) {
    switch (key) {
      case Qt::Key_F8:
        return ui::Key::CtrlF8;
      case Qt::Key_H:
        return ui::Key::CtrlH;
      case Qt::Key_Apostrophe:
        return ui::Key::CtrlApostrophe;
      default:
        return ui::Key::None;
    }
  }
  if (mods != Qt::NoModifier) return ui::Key::None;
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return ui::Key::Enter;
    case Qt::Key_Escape:
      return ui::Key::Esc;
    case Qt::Key_Insert:
      return ui::Key::Insert;
    case Qt::Key_Delete:
      return ui::Key::Delete;
    case Qt::Key_Up:
      return ui::Key::Up;
    case Qt::Key_Down:
      return ui::Key::Down;
    case Qt::Key_PageUp:
      return ui::Key::PageUp;
    case Qt::Key_PageDown:
      return ui::Key::PageDown;
    case Qt::Key_Home:
      return ui::Key::Home;
    case Qt::Key_End:
      return ui::Key::End;
    case Qt::Key_F2:
      return ui::Key::F2;
    default:
      return ui::Key::None;
  }
}

}  // namespace vok::qt
