#pragma once
// Shows a control's snapshot on its widget: texts, value, choices and states (hidden,
// disabled, read-only, colours, default button, tip). Called when a window opens and
// for every snapshot after, so it only changes what differs.
#include <QWidget>

#include "platform/ui/window_snapshot.h"

namespace vok::qt {

struct ControlContext {
  QWidget* parent = nullptr;  // the widget of the control's parent (a sheet for a tab)
  bool hidden = false;        // hidden itself or through a parent
  bool editing = false;       // the operator is typing into it: its text stays
};

void applyControl(QWidget* widget, const ui::ControlSnapshot& control, const ControlContext& context);
// Only the texts, value and font, before the widget has its place: the layout measures
// the widget as it will show.
void applyTexts(QWidget* widget, const ui::ControlSnapshot& control);

// What an entry shows for a value: text pictures without their padding, numbers
// without their leading blanks.
QString entryText(const ui::ControlSnapshot& control);
// A control's tool tip: its tip, and when it is disabled for a reason, the reason.
QString toolTipOf(const ui::ControlSnapshot& control);
// Whether a tick box's value means ticked (its values are "Y" and "" unless the
// window says otherwise).
bool ticked(const std::string& value);

}  // namespace vok::qt
