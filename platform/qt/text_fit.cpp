/*
 * Measures a widget's text in its own font against the width left inside it, and builds the tool
 * tip from the result. The filter that tipWholeValue installs calls tipNow on each tool tip event,
 * and tipNow asks textCut and shownText afresh, so a resize or a new value needs no further call.
 */
#include "platform/qt/text_fit.h"

#include <QComboBox>
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QToolTip>
#include <algorithm>

namespace vok::qt {

namespace {

// The room across for a line edit's text: inside its frame and margins.
int entryRoom(const QLineEdit* e) {
  const QMargins m = e->textMargins();
  const int frame = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) : 0;
  // A contents width of 100 with no text margins and a frame of 2 leaves 100 - 4 - 4 = 92 pixels.
  return e->contentsRect().width() - m.left() - m.right() - 2 * frame - 4;
}

class WholeValueTip final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ToolTip) return false;
    auto* w = static_cast<QWidget*>(watched);
    const QString tip = tipNow(w);
    if (tip.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, w);
    // Consumes the event, or the widget would go on to show its plain toolTip().
    return true;
  }
};

}  // namespace

QString shownText(const QWidget* w) {
  // A masked entry gives an empty string, so textCut is false and tipNow does not reveal its
  // value.
  if (auto* e = qobject_cast<const QLineEdit*>(w))
    return e->echoMode() == QLineEdit::Normal ? e->text() : QString();
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->pixmap().isNull() ? l->text() : QString();
  if (auto* box = qobject_cast<const QComboBox*>(w)) return box->currentText();
  return {};
}

bool textCut(const QWidget* w) {
  const QString text = shownText(w);
  if (text.isEmpty()) return false;
  const QFontMetrics fm = w->fontMetrics();
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return fm.horizontalAdvance(text) > entryRoom(e);
  if (auto* l = qobject_cast<const QLabel*>(w)) {
    if (l->wordWrap() || l->textFormat() == Qt::RichText) return false;
    const int room = l->contentsRect().width() - 2 * l->margin();
    QString drawn = text;
    // With a buddy, "&Name" is drawn as "Name" and "&&" as one "&", so the undrawn ones must not
    // count.
    if (l->buddy()) drawn.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    int widest = 0;
    for (const QString& line : drawn.split(QLatin1Char('\n')))
      widest = std::max(widest, fm.horizontalAdvance(line));
    return widest > room;
  }
  if (auto* box = qobject_cast<const QComboBox*>(w)) {
    // The arrow takes about a line's height at the right.
    return fm.horizontalAdvance(text) > box->width() - box->height() - 8;
  }
  return false;
}

QString tipNow(const QWidget* w) {
  const QString own = w->toolTip();
  if (!textCut(w)) return own;
  const QString text = shownText(w);
  if (own.contains(text)) return own;
  return own.isEmpty() ? text : own + QLatin1Char('\n') + text;
}

void tipWholeValue(QWidget* w) {
  static const char* const kMarked = "vokWholeValueTip";
  if (w->property(kMarked).toBool()) return;
  // Marked first, so a repeated call adds no second filter; the widget owns the filter and deletes
  // it.
  w->setProperty(kMarked, true);
  w->installEventFilter(new WholeValueTip(w));
}

}  // namespace vok::qt
