#pragma once
// Whether a field shows the whole of its text, and the tip that makes up for it when it
// does not: a field narrower than its value shows the value whole in its tool tip.
#include <QString>
#include <QWidget>

namespace vok::qt {

// The text the widget shows (an entry's, a label's, a drop list's current choice).
QString shownText(const QWidget* w);
// True when that text is wider than the room the widget gives it.
bool textCut(const QWidget* w);
// The tool tip the widget shows now: its own tip, and when its text is cut, the text.
QString tipNow(const QWidget* w);
// Makes the widget's tool tip the one tipNow gives at the moment it is asked for.
void tipWholeValue(QWidget* w);

}  // namespace vok::qt
