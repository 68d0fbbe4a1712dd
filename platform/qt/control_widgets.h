#pragma once
// The widget that shows each kind of control: prompt and string a label, entry a line
// edit, text a plain-text edit, check a check box, option a group box of radio buttons,
// drop list a combo box, button a push button, list a table view over the list's
// model, sheet a tab widget with a page per tab, group a group box, image a label with
// a picture, progress a progress bar. Widgets carry the control's name as object name.
#include <QWidget>

#include "platform/ui/window_snapshot.h"

namespace vok::qt {

// Made without a place (a child of `parent`, whose type it takes, when given); the
// window's layout puts it where it belongs.
QWidget* makeControlWidget(const ui::ControlSnapshot& control, QWidget* parent = nullptr);

// The control id a widget was made for (0 for others).
int controlIdOf(const QObject* widget);

}  // namespace vok::qt
