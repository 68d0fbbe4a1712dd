#include "platform/qt/control_state.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <utility>

#include "platform/qt/list_table.h"

namespace vok::qt {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

QString plain(const std::string& text) {
  ui::Control probe;
  probe.text = text;
  return qs(probe.plainText());
}

QColor colour(ui::Color c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

void applyColours(QWidget* w, ui::Color fore, ui::Color back) {
  const bool coloured = w->property("vokColoured").toBool();
  if (fore == ui::kNoColor && back == ui::kNoColor && !coloured) return;
  QPalette p = QApplication::palette(w);
  if (fore != ui::kNoColor)
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
      p.setColor(role, colour(fore));
  if (back != ui::kNoColor)
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) p.setColor(role, colour(back));
  w->setPalette(p);
  w->setAutoFillBackground(back != ui::kNoColor);
  w->setProperty("vokColoured", fore != ui::kNoColor || back != ui::kNoColor);
}

// The control's own typeface, or the one it inherits when it names none. The font
// applied last is kept on the widget, so a snapshot that repeats it changes nothing.
void applyFont(QWidget* w, const ui::Font& f) {
  const bool own = !f.face.empty() || f.size > 0;
  const QString key =
      own ? QStringLiteral("%1|%2|%3|%4").arg(qs(f.face)).arg(f.size).arg(f.bold).arg(f.italic) : QString();
  if (w->property("vokFont").toString() == key) return;
  w->setProperty("vokFont", key);
  QFont font;  // nothing set: every property inherited from the parent
  if (own) {
    if (!f.face.empty()) {
      font.setFamily(qs(f.face));
      // A face the desktop lacks falls back to one of its kind.
      const QString face = qs(f.face).toLower();
      if (face.startsWith(QLatin1String("courier")) || face.contains(QLatin1String("console")))
        font.setStyleHint(QFont::TypeWriter);
      else if (face.startsWith(QLatin1String("times")))
        font.setStyleHint(QFont::Serif);
      else
        font.setStyleHint(QFont::SansSerif);
    }
    if (f.size > 0) font.setPointSize(f.size);
    font.setBold(f.bold);
    font.setItalic(f.italic);
  }
  w->setFont(font);
  if (auto* table = dynamic_cast<ListTable*>(w))  // its rows as high as the new font needs
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
}

// The style's picture for a button's standard icon (ui::icon); a null icon for none.
QIcon standardIcon(const QWidget* w, const std::string& name) {
  static const std::pair<const char*, QStyle::StandardPixmap> pictures[] = {
      {ui::icon::Close, QStyle::SP_DialogCloseButton}, {ui::icon::Previous, QStyle::SP_ArrowBack},
      {ui::icon::Next, QStyle::SP_ArrowForward},       {ui::icon::Clear, QStyle::SP_LineEditClearButton},
      {ui::icon::MoveDown, QStyle::SP_ArrowDown},
  };
  for (const auto& [icon, pixmap] : pictures)
    if (name == icon) return w->style()->standardIcon(pixmap, nullptr, w);
  return {};
}

void setLabelText(QLabel* l, const ui::ControlSnapshot& c) {
  // A prompt with a field to jump to keeps its '&' mark as the jump key; a string that
  // shows a variable shows its value.
  QString text = c.kind == ui::ControlKind::String && c.text.empty() ? qs(c.value).trimmed()
                 : l->buddy()                                        ? qs(c.text)
                                                                     : plain(c.text);
  if (l->text() != text) l->setText(text);
}

void applyValue(QWidget* w, const ui::ControlSnapshot& c, const ControlContext& context) {
  using K = ui::ControlKind;
  switch (c.kind) {
    case K::Prompt:
    case K::String:
      setLabelText(static_cast<QLabel*>(w), c);
      break;
    case K::Entry: {
      auto* e = static_cast<QLineEdit*>(w);
      // A value set by the program shows from its start (a long address its first words).
      // A password entry's text is what the operator typed, which no snapshot carries.
      if (!c.password && !context.editing && e->text() != entryText(c)) {
        e->setText(entryText(c));
        e->setCursorPosition(0);
      }
      e->setReadOnly(c.readOnly);
      break;
    }
    case K::Text: {
      auto* e = static_cast<QPlainTextEdit*>(w);
      if (!context.editing && e->toPlainText() != qs(c.value)) {
        e->setPlainText(qs(c.value));
        e->document()->setModified(false);
      }
      e->setReadOnly(c.readOnly);
      break;
    }
    case K::Check: {
      auto* b = static_cast<QCheckBox*>(w);
      b->setText(qs(c.text));
      b->setChecked(ticked(c.value));
      break;
    }
    case K::Option:
    case K::Group: {
      auto* g = static_cast<QGroupBox*>(w);
      if (g->title() != qs(c.text)) g->setTitle(qs(c.text));
      break;
    }
    case K::Radio:
      static_cast<QRadioButton*>(w)->setText(qs(c.text));
      break;
    case K::Button: {
      auto* b = static_cast<QPushButton*>(w);
      if (b->text() != qs(c.text)) b->setText(qs(c.text));
      if (c.text.empty() && b->property("vokIcon").toString() != qs(c.icon)) {
        b->setProperty("vokIcon", qs(c.icon));
        b->setIcon(standardIcon(b, c.icon));
      }
      b->setDefault(c.isDefault);
      break;
    }
    case K::DropList: {
      auto* box = static_cast<QComboBox*>(w);
      QStringList items;
      for (const auto& choice : c.choices) items << qs(choice);
      QStringList now;
      for (int i = 0; i < box->count(); ++i) now << box->itemText(i);
      if (now != items) {
        box->clear();
        box->addItems(items);
      }
      box->setCurrentIndex(static_cast<int>(items.indexOf(qs(c.value).trimmed())));
      break;
    }
    case K::Tab:
      if (auto* sheet = qobject_cast<QTabWidget*>(context.parent)) {
        int at = sheet->indexOf(w);
        if (at >= 0) {
          sheet->setTabText(at, qs(c.text));
          sheet->setTabVisible(at, !c.hidden);
          sheet->setTabEnabled(at, !c.disabled);
        }
      }
      break;
    case K::Image: {
      auto* l = static_cast<QLabel*>(w);
      QPixmap picture(qs(c.value));
      if (picture.isNull())
        l->setText(qs(c.value));
      else
        l->setPixmap(picture);
      break;
    }
    case K::Progress:
      static_cast<QProgressBar*>(w)->setValue(qs(c.value).trimmed().toInt());
      break;
    case K::List:
    case K::Sheet:
      break;
  }
}

}  // namespace

QString entryText(const ui::ControlSnapshot& c) {
  QString text = qs(c.value);
  const bool number = c.picture.size() > 1 && (c.picture[1] == 'n' || c.picture[1] == 'N');
  if (number) return text.trimmed();
  while (text.endsWith(QLatin1Char(' '))) text.chop(1);
  return text;
}

QString toolTipOf(const ui::ControlSnapshot& c) {
  if (!c.disabled || c.disabledWhy.empty()) return qs(c.tip);
  if (c.tip.empty()) return qs(c.disabledWhy);
  return qs(c.tip) + QLatin1Char('\n') + qs(c.disabledWhy);
}

bool ticked(const std::string& value) {
  QString v = qs(value).trimmed();
  return !v.isEmpty() && v != QLatin1String("N") && v != QLatin1String("0") && v != QLatin1String("F");
}

void applyTexts(QWidget* w, const ui::ControlSnapshot& c) {
  applyValue(w, c, {});
  applyFont(w, c.font);
}

void applyControl(QWidget* w, const ui::ControlSnapshot& c, const ControlContext& context) {
  applyValue(w, c, context);
  if (c.kind != ui::ControlKind::Tab) {  // a tab's page is shown by its sheet
    if (w->isHidden() != context.hidden) w->setHidden(context.hidden);
    w->setEnabled(!c.disabled);
  }
  if (const QString tip = toolTipOf(c); w->toolTip() != tip) w->setToolTip(tip);
  // Skipped and read-only fields are no tab stops (a click still reaches them); the
  // widget's own policy comes back when the field becomes editable again.
  if (w->focusPolicy() != Qt::NoFocus) {
    if (!w->property("vokFocus").isValid()) w->setProperty("vokFocus", static_cast<int>(w->focusPolicy()));
    const auto own = static_cast<Qt::FocusPolicy>(w->property("vokFocus").toInt());
    const Qt::FocusPolicy wanted = c.skip || c.readOnly ? Qt::ClickFocus : own;
    if (w->focusPolicy() != wanted) w->setFocusPolicy(wanted);
  }
  if (c.kind != ui::ControlKind::List) applyColours(w, c.fontColor, c.background);
  applyFont(w, c.font);
}

}  // namespace vok::qt
