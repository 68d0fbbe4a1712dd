#include "platform/qt/control_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <algorithm>
#include <cctype>
#include <exception>

#include "platform/base/picture.h"
#include "platform/qt/list_table.h"
#include "platform/qt/text_fit.h"

namespace vok::qt {

namespace {

// The characters a picture shows ("@s10" 10, "@n10.2" 10), 0 when it does not say.
int pictureWidth(const std::string& picture) {
  if (picture.size() < 3 || picture[0] != '@') return 0;
  std::size_t i = 1;
  while (i < picture.size() && std::isalpha(static_cast<unsigned char>(picture[i]))) ++i;
  if (i < picture.size() && (picture[i] == '-' || picture[i] == '_')) ++i;
  int n = 0;
  while (i < picture.size() && std::isdigit(static_cast<unsigned char>(picture[i])))
    n = n * 10 + (picture[i++] - '0');
  return n;
}

// The characters a picture's text takes on screen: a date or time picture by a wide
// sample value ("@d6" "28/09/2026" 10), other pictures by their width.
int pictureDisplayLength(const std::string& picture) {
  if (picture.size() >= 2 && picture[0] == '@') {
    const char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(picture[1])));
    try {
      if (kind == 'd') return static_cast<int>(formatDate(Date::fromYmd(2026, 9, 28), picture).size());
      if (kind == 't') return static_cast<int>(formatTime(Time::fromHms(23, 59, 59), picture).size());
    } catch (const std::exception&) {
      return 0;
    }
  }
  return pictureWidth(picture);
}

// The most characters a shown text value, and a text entry, claim room for; a longer
// value shows whole in the tip.
constexpr int kLeastShownChars = 30;
constexpr int kLeastEntryChars = 22;
constexpr int kWantedEntryChars = 40;

// An entry that asks for the width its picture needs (up to a line of a column), so it
// takes that room where the window has it and gives way to its least width where not.
class PictureEdit final : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;
  int wanted = 0;

  QSize sizeHint() const override {
    QSize hint = QLineEdit::sizeHint();
    if (wanted > 0) hint.setWidth(std::clamp(wanted, minimumWidth(), maximumWidth()));
    return hint;
  }
};

QLineEdit* makeEntry(const ui::ControlSnapshot& c, QWidget* parent) {
  auto* edit = new PictureEdit(parent);
  if (c.password) edit->setEchoMode(QLineEdit::Password);  // what is typed never shows
  const bool number = c.picture.size() > 1 && (c.picture[1] == 'n' || c.picture[1] == 'N');
  if (number) edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  if (int chars = pictureWidth(c.picture);
      chars > 0 && !number && (c.picture[1] == 's' || c.picture[1] == 'S'))
    edit->setMaxLength(chars);
  if (int chars = pictureDisplayLength(c.picture); chars > 0) {
    // Numbers, dates and times wide enough for the picture's full text in digits (a value
    // that does not fit would not show); text as wide as an address line or name needs
    // and then scrolls, its whole value in the tip, so a long text picture does not make
    // its window wider than a screen. Never narrower than a short word.
    const bool text = c.picture.size() > 1 && (c.picture[1] == 's' || c.picture[1] == 'S');
    const QFontMetrics fm = edit->fontMetrics();
    const int least =
        fm.horizontalAdvance(QString(text ? std::min(chars, kLeastEntryChars) : chars, QLatin1Char('0'))) +
        16;
    const int width = std::max({least, fm.averageCharWidth() * (chars + 2) + 12, 60});
    edit->setMinimumWidth(least);
    edit->setMaximumWidth(width);
    edit->wanted = text ? fm.averageCharWidth() * (std::min(chars, kWantedEntryChars) + 2) + 12 : width;
  }
  return edit;
}

}  // namespace

QWidget* makeControlWidget(const ui::ControlSnapshot& c, QWidget* parent) {
  using K = ui::ControlKind;
  QWidget* w = nullptr;
  switch (c.kind) {
    case K::Prompt:
      w = new QLabel;
      break;
    case K::String: {
      auto* l = new QLabel;
      // A value shown through a picture takes the room its picture needs (a long text
      // picture as much as a line of a column allows; longer values show in the tip);
      // a number stands at the right of that room.
      if (int chars = pictureDisplayLength(c.picture); c.text.empty() && chars > 0) {
        const bool number = c.picture.size() > 1 && (c.picture[1] == 'n' || c.picture[1] == 'N');
        if (number) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        const QFontMetrics fm = l->fontMetrics();
        const bool text = c.picture[1] == 's' || c.picture[1] == 'S';
        l->setMinimumWidth(text ? fm.averageCharWidth() * std::min(chars, kLeastShownChars)
                                : fm.horizontalAdvance(QString(chars, QLatin1Char('0'))));
      }
      w = l;
      break;
    }
    case K::Entry:
      w = makeEntry(c, parent);
      break;
    case K::Text:
      w = new QPlainTextEdit;
      break;
    case K::Check:
      w = new QCheckBox;
      break;
    case K::Option:
    case K::Group:
      w = new QGroupBox;
      break;
    case K::Radio:
      w = new QRadioButton;
      break;
    case K::Button: {
      auto* b = new QPushButton;
      b->setAutoDefault(false);
      w = b;
      break;
    }
    case K::List:
      w = new ListTable;
      break;
    case K::DropList:
      w = new QComboBox;
      break;
    case K::Sheet:
      w = new QTabWidget;
      break;
    case K::Tab:
      w = new QWidget;
      break;
    case K::Image: {
      auto* l = new QLabel;
      l->setAlignment(Qt::AlignCenter);
      w = l;
      break;
    }
    case K::Progress: {
      auto* p = new QProgressBar;
      p->setRange(0, 100);
      w = p;
      break;
    }
  }
  // A value wider than its field shows whole in the field's tip.
  if (c.kind == K::Entry || c.kind == K::DropList || (c.kind == K::String && c.text.empty()))
    tipWholeValue(w);
  if (parent && w->parentWidget() != parent) w->setParent(parent);
  w->setObjectName(QString::fromStdString(c.name));
  w->setProperty("vokControl", c.id);
  return w;
}

int controlIdOf(const QObject* widget) {
  for (const QObject* o = widget; o; o = o->parent()) {
    QVariant id = o->property("vokControl");
    if (id.isValid()) return id.toInt();
  }
  return 0;
}

}  // namespace vok::qt
