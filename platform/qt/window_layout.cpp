#include "platform/qt/window_layout.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

#include "platform/qt/list_table.h"
#include "platform/qt/units.h"

namespace vok::qt {

namespace {

using K = ui::ControlKind;

// Controls that stand beside a prompt: the editable ones, the thermometer, and strings
// that show a variable (they have no text of their own).
bool isField(const ui::ControlSnapshot& c) {
  const K kind = c.kind;
  return kind == K::Entry || kind == K::Text || kind == K::DropList || kind == K::Check ||
         kind == K::Option || kind == K::Progress || (kind == K::String && c.text.empty());
}

// The toolbar buttons (a form's record navigation): small buttons just wide enough for
// their short texts, in a row at the left. Null when the window has none.
QHBoxLayout* toolbarRow(const ui::WindowSnapshot& s, const std::vector<QWidget*>& widgets) {
  QHBoxLayout* row = nullptr;
  for (const auto& c : s.controls) {
    if (!c.toolbar) continue;
    if (!row) {
      row = new QHBoxLayout;
      row->setSpacing(2);
    }
    QWidget* w = widgets[static_cast<std::size_t>(c.id - 1)];
    const int textWidth = w->fontMetrics().horizontalAdvance(QString::fromStdString(c.text));
    w->setFixedSize(std::max(textWidth + 16, w->sizeHint().height()), w->sizeHint().height());
    w->setFocusPolicy(Qt::NoFocus);
    row->addWidget(w);
  }
  if (row) row->addStretch(1);
  return row;
}

// One line of a window laid out in rows: a prompt with its field and what stands beside
// it, a row of buttons, or a block (a group, tab sheet, list or text) that takes the
// whole width of its column.
struct FlowUnit {
  enum class Kind { Row, Buttons, Block } kind = Kind::Row;
  QWidget* prompt = nullptr;   // Row: the prompt at the left (null: none)
  std::vector<QWidget*> cell;  // Row: the field and what stands beside it; Buttons: the buttons
  bool spans = false;          // Row: no prompt column (the first lines of a titled group)
  bool grows = false;          // Row: a text box; Block: a list or a sheet
  QWidget* block = nullptr;    // Block
  int sheet = 0;               // Block: the sheet's control id, its pages laid out later
  int column = 0;              // the window column it was declared in
  int height = 0;              // pixels it needs
  int lineWidth = 0;           // Buttons: the widest a line of them grows
  std::size_t lineCount = 0;   // Buttons: the most buttons in a line
};

// Spacing of a form's rows: small, so a long form fits a screen.
constexpr int kRowSpacing = 4;
constexpr int kMargin = 4;
// A list or a text box needs at least this height to be of use.
constexpr int kLeastListHeight = 150;
constexpr int kLeastTextHeight = 70;
// The widest a line of buttons grows before the next button starts a new line.
constexpr int kButtonLineWidth = 320;

// The holder each control is drawn in. A group declared with nothing of its own is
// drawn around the controls that follow it in its holder: up to the next group, tab
// sheet, list or option box, or the buttons after its fields.
std::vector<int> drawnParents(const ui::WindowSnapshot& s) {
  const int n = static_cast<int>(s.controls.size());
  std::vector<int> parents(static_cast<std::size_t>(n) + 1, 0);
  std::vector<bool> holds(static_cast<std::size_t>(n) + 1, false);
  for (const auto& c : s.controls) {
    parents[static_cast<std::size_t>(c.id)] = c.parent;
    if (c.parent > 0 && c.parent <= n) holds[static_cast<std::size_t>(c.parent)] = true;
  }
  for (const auto& g : s.controls) {
    if (g.kind != K::Group || holds[static_cast<std::size_t>(g.id)]) continue;
    bool field = false;
    for (int id = g.id + 1; id <= n; ++id) {
      const auto& c = s.controls[static_cast<std::size_t>(id - 1)];
      if (c.parent != g.parent || c.toolbar) continue;
      // An option box without a title of its own (its prompt a string before it) stays.
      if (c.kind == K::Group || c.kind == K::Sheet || c.kind == K::List ||
          (c.kind == K::Option && !c.text.empty()) || c.kind == K::Tab || c.column != g.column ||
          (c.kind == K::Button && field && !c.beside))
        break;
      parents[static_cast<std::size_t>(id)] = g.id;
      field = field || isField(c);
    }
  }
  return parents;
}

class RowLayout {
 public:
  RowLayout(const ui::WindowSnapshot& s, const std::vector<QWidget*>& widgets)
      : s_(s), widgets_(widgets), parents_(drawnParents(s)) {}

  // The window itself: its toolbar row, then its controls in the columns they name; a
  // column taller than `room` allows flows on into further columns.
  void fillWindow(QWidget* window, QSize room) {
    width_ = room.width() > 0 ? room.width() - 2 * kMargin : 0;
    auto* box = new QVBoxLayout(window);
    box->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    box->setSpacing(kRowSpacing);
    // A little short of the room: the rows' heights are measured before they are laid.
    int height = room.height() > 0 ? room.height() * 92 / 100 - 2 * kMargin : 0;
    if (QHBoxLayout* toolbar = toolbarRow(s_, widgets_)) {
      box->addLayout(toolbar);
      if (height > 0) height = std::max(1, height - toolbar->sizeHint().height() - kRowSpacing);
    }
    fillFlow(box, 0, height);
  }

 private:
  QWidget* widget(int id) const { return widgets_[static_cast<std::size_t>(id - 1)]; }

  // The controls held by `parent` (0: the window) as units, in order.
  std::vector<FlowUnit> unitsOf(int parent) {
    std::vector<FlowUnit> units;
    bool promptSeen = false;  // a prompt came before in this holder
    bool fieldOpen = false;   // the last unit is a row whose prompt still waits for its field
    auto current = [&]() -> FlowUnit* { return units.empty() ? nullptr : &units.back(); };
    auto row = [&](const ui::ControlSnapshot& c) -> FlowUnit& {
      FlowUnit u;
      u.column = std::max(c.column, 0);
      units.push_back(u);
      return units.back();
    };
    for (const auto& c : s_.controls) {
      if (parents_[static_cast<std::size_t>(c.id)] != parent || c.toolbar) continue;
      QWidget* w = widget(c.id);
      // Lists and text boxes take what room is left; they need only a few lines.
      if (c.kind == K::List) w->setMinimumHeight(kLeastListHeight / 2);
      if (c.kind == K::Text) w->setMinimumHeight(kLeastTextHeight);
      FlowUnit* last = current();
      const bool besideRow = c.beside && last && last->kind == FlowUnit::Kind::Row && !last->cell.empty();
      if (c.message) {
        // The window's message line: across the holder, never a prompt's field.
        fieldOpen = false;
        FlowUnit& u = row(c);
        u.cell.push_back(w);
        u.spans = true;
      } else if (c.kind == K::Prompt) {
        promptSeen = true;
        if (besideRow) {
          last->cell.push_back(w);
        } else {
          FlowUnit& u = row(c);
          u.prompt = w;
        }
        fieldOpen = true;
      } else if (isField(c) || (c.kind == K::String && c.beside && besideRow) ||
                 (c.kind == K::Button && besideRow)) {
        if (QLabel* label = last && fieldOpen && !last->cell.empty()
                                ? qobject_cast<QLabel*>(last->cell.back())
                                : nullptr) {
          label->setBuddy(w);  // a prompt beside a field, and its own field
          last->cell.push_back(w);
        } else if (last && fieldOpen && last->kind == FlowUnit::Kind::Row) {
          if (last->prompt) static_cast<QLabel*>(last->prompt)->setBuddy(w);
          last->cell.push_back(w);
        } else if (besideRow) {
          last->cell.push_back(w);
        } else {
          FlowUnit& u = row(c);
          u.cell.push_back(w);
          u.spans = !promptSeen;
        }
        fieldOpen = false;
        if (c.kind == K::String && c.text.empty()) w->setProperty("vokShown", true);
        if (c.kind == K::Text) current()->grows = true;
        if (c.kind == K::Option) fillOption(w, c.id);
      } else if (c.kind == K::Button) {
        fieldOpen = false;
        if (last && last->kind == FlowUnit::Kind::Buttons) {
          last->cell.push_back(w);
        } else {
          FlowUnit& u = row(c);
          u.kind = FlowUnit::Kind::Buttons;
          u.cell.push_back(w);
        }
      } else if (c.kind == K::Sheet || c.kind == K::Group || c.kind == K::List || c.kind == K::String ||
                 c.kind == K::Image ||
                 (c.kind == K::Radio && parent > 0 && s_.controls[parent - 1].kind == K::Option)) {
        fieldOpen = false;
        FlowUnit& u = row(c);
        u.kind = FlowUnit::Kind::Block;
        u.block = w;
        u.grows = c.kind == K::List || c.kind == K::Sheet;
        if (c.kind == K::Sheet) u.sheet = c.id;
        if (c.kind == K::Group) fillFlow(new QVBoxLayout(w), c.id, 0);
      } else {
        // a radio or tab outside its option or sheet
        QWidget* holder = parent > 0 ? widget(parent) : nullptr;
        if (holder) w->setParent(holder);
        w->hide();
      }
    }
    return units;
  }

  // A run of buttons in lines no wider than kButtonLineWidth, so a long run does not
  // widen its column.
  static std::vector<std::vector<QWidget*>> buttonLines(const FlowUnit& u) {
    const std::vector<QWidget*>& buttons = u.cell;
    std::vector<std::vector<QWidget*>> lines(1);
    int width = 0;
    for (QWidget* w : buttons) {
      w->ensurePolished();
      const int wide = w->sizeHint().width() + kMargin;
      if (!lines.back().empty() && (width + wide > u.lineWidth || lines.back().size() >= u.lineCount)) {
        lines.emplace_back();
        width = 0;
      }
      lines.back().push_back(w);
      width += wide;
    }
    return lines;
  }

  // An option's radios: side by side when they are few and short, else one under another.
  void fillOption(QWidget* option, int id) {
    int radios = 0;
    std::size_t chars = 0;
    for (const auto& r : s_.controls)
      if (r.parent == id && r.kind == K::Radio) {
        ++radios;
        chars += r.text.size();
      }
    if (radios == 0 || radios > 4 || chars > 40) {
      fillFlow(new QVBoxLayout(option), id, 0);
      return;
    }
    auto* line = new QHBoxLayout(option);
    line->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    for (const auto& r : s_.controls)
      if (r.parent == id && r.kind == K::Radio) line->addWidget(widget(r.id));
    line->addStretch(1);
  }

  // A widget's hint as it will show: in the style and font it will be drawn with.
  static QSize hintOf(QWidget* w) {
    w->ensurePolished();
    return w->sizeHint();
  }

  static int measure(const FlowUnit& u) {
    switch (u.kind) {
      case FlowUnit::Kind::Row: {
        int h = u.prompt ? hintOf(u.prompt).height() : 0;
        for (QWidget* w : u.cell) h = std::max(h, hintOf(w).height());
        return u.grows ? kLeastTextHeight : h;
      }
      case FlowUnit::Kind::Buttons: {
        int h = 0;
        for (QWidget* w : u.cell) h = std::max(h, hintOf(w).height());
        const int lines = static_cast<int>(buttonLines(u).size());
        return lines * h + (lines - 1) * kRowSpacing;
      }
      case FlowUnit::Kind::Block:
        if (dynamic_cast<ListTable*>(u.block)) return kLeastListHeight;
        // A group's least height: its lists and text boxes grow into what is left.
        return u.block->minimumSizeHint().height();
    }
    return 0;
  }

  // Lays out the units of `parent` into `box`: in the window's columns, each flowing on
  // into a further column where it would be taller than `height` (0: no limit).
  void fillFlow(QVBoxLayout* box, int parent, int height) {
    if (parent > 0) {
      box->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
      box->setSpacing(kRowSpacing);
    }
    std::vector<FlowUnit> units = unitsOf(parent);
    int lastColumn = 0;
    for (FlowUnit& u : units) lastColumn = std::max(lastColumn, u.column);
    for (FlowUnit& u : units) {
      // Buttons of a window of one column may fill its width; in narrower columns a
      // line holds three.
      const bool wide = parent == 0 && lastColumn == 0 && width_ > 0;
      u.lineWidth = wide ? width_ : kButtonLineWidth;
      u.lineCount = wide ? 99 : 3;
      if (!u.sheet) u.height = measure(u);
    }
    // A window of one column too tall for the room flows on into narrower columns: its
    // buttons then take the lines of a narrow column, or one line would widen it.
    if (parent == 0 && lastColumn == 0 && width_ > 0 && height > 0) {
      int total = 0;
      for (const FlowUnit& u : units) total += u.height + kRowSpacing;
      if (total > height)
        for (FlowUnit& u : units)
          if (u.kind == FlowUnit::Kind::Buttons) {
            u.lineWidth = kButtonLineWidth;
            u.lineCount = 3;
            u.height = measure(u);
          }
    }
    // A sheet's pages get what its column leaves them.
    for (FlowUnit& u : units) {
      if (!u.sheet) continue;
      int others = 0;
      for (const FlowUnit& o : units)
        if (o.column == u.column && !o.sheet) others += o.height + kRowSpacing;
      auto* tabs = static_cast<QTabWidget*>(u.block);
      const int pageHeight =
          height > 0 ? std::max(200, height - others - tabs->tabBar()->sizeHint().height() - 8) : 0;
      for (const auto& t : s_.controls)
        if (t.parent == u.sheet && t.kind == K::Tab) {
          QWidget* page = widget(t.id);
          tabs->addTab(page, QString::fromStdString(t.text));
          fillFlow(new QVBoxLayout(page), t.id, pageHeight);
        }
      u.height = tabs->minimumSizeHint().height();
    }
    // The declared columns where each fits; else all the units, in order, flowed evenly
    // into as few columns as keep each within the height.
    std::vector<std::vector<FlowUnit*>> columns;
    bool fits = true;
    for (int column = 0; column <= lastColumn; ++column) {
      std::vector<FlowUnit*> in;
      for (FlowUnit& u : units)
        if (u.column == column) in.push_back(&u);
      if (in.empty()) continue;
      fits = fits && (height <= 0 || heightOf(in) <= height);
      columns.push_back(std::move(in));
    }
    if (!fits) {
      std::vector<FlowUnit*> all;
      for (FlowUnit& u : units) all.push_back(&u);
      columns = split(all, height);
    }
    if (columns.size() <= 1) {
      placeColumn(box, columns.empty() ? std::vector<FlowUnit*>{} : columns.front());
      return;
    }
    auto* side = new QHBoxLayout;
    side->setSpacing(kMargin);
    box->addLayout(side, 1);
    for (const auto& column : columns) {
      auto* inColumn = new QVBoxLayout;
      inColumn->setSpacing(kRowSpacing);
      side->addLayout(inColumn, 1);
      placeColumn(inColumn, column);
    }
  }

  // The units of one column in as many columns as keep each within `height`, the
  // break points chosen so the columns come out about as tall as each other.
  static int heightOf(const std::vector<FlowUnit*>& units) {
    int total = 0;
    for (const FlowUnit* u : units) total += u->height + kRowSpacing;
    return total;
  }

  // The units, in order, in as few columns as keep each within `height`; of the splits
  // into that many columns, the one whose tallest column is lowest, so they come out
  // about as tall as each other.
  static std::vector<std::vector<FlowUnit*>> split(const std::vector<FlowUnit*>& units, int height) {
    if (height <= 0 || heightOf(units) <= height) return {units};
    // The columns a greedy fill needs when none may be taller than `most`.
    auto fill = [&](int most) {
      std::vector<std::vector<FlowUnit*>> out(1);
      int used = 0;
      for (FlowUnit* u : units) {
        const int h = u->height + kRowSpacing;
        if (used > 0 && used + h > most) {
          // A caption over the unit goes on with it ("Products received ..." over its list).
          FlowUnit* caption = out.back().size() > 1 && out.back().back()->kind == FlowUnit::Kind::Block &&
                                      qobject_cast<QLabel*>(out.back().back()->block)
                                  ? out.back().back()
                                  : nullptr;
          if (caption) out.back().pop_back();
          out.emplace_back();
          used = 0;
          if (caption) {
            out.back().push_back(caption);
            used = caption->height + kRowSpacing;
          }
        }
        out.back().push_back(u);
        used += h;
      }
      return out;
    };
    const std::size_t fewest = fill(height).size();
    int low = 1, high = height;  // the lowest tallest column that still needs no more columns
    for (const FlowUnit* u : units) low = std::max(low, u->height + kRowSpacing);
    if (low >= high) return fill(height);
    while (low < high) {
      const int mid = low + (high - low) / 2;
      if (fill(mid).size() <= fewest)
        high = mid;
      else
        low = mid + 1;
    }
    return fill(low);
  }

  static bool limitedWidth(QWidget* w) {
    return w->maximumWidth() < QWIDGETSIZE_MAX || qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w) ||
           qobject_cast<QCheckBox*>(w);
  }

  // One column: runs of rows share a grid, so their prompts and fields line up.
  static void placeColumn(QVBoxLayout* box, const std::vector<FlowUnit*>& units) {
    QGridLayout* grid = nullptr;
    int row = 0;
    bool grows = false;
    for (FlowUnit* u : units) {
      if (u->kind != FlowUnit::Kind::Row) grid = nullptr;
      switch (u->kind) {
        case FlowUnit::Kind::Row: {
          if (!grid) {
            grid = new QGridLayout;
            grid->setColumnStretch(1, 1);
            grid->setVerticalSpacing(kRowSpacing);
            box->addLayout(grid);
            row = 0;
          }
          if (u->prompt) grid->addWidget(u->prompt, row, 0);
          const int from = u->spans && !u->prompt ? 0 : 1;
          const int span = from == 0 ? 2 : 1;
          if (u->cell.size() == 1) {
            QWidget* w = u->cell.front();
            grid->addWidget(w, row, from, 1, span, limitedWidth(w) ? Qt::AlignLeft : Qt::Alignment());
          } else {
            auto* line = new QHBoxLayout;
            line->setSpacing(kMargin);
            bool allLimited = true;
            for (QWidget* w : u->cell) {
              // A value shown beside a field (a client's name) keeps the room its picture
              // asked for and gives up only the rest when the column is narrow.
              if (auto* l = qobject_cast<QLabel*>(w);
                  l && l->property("vokShown").toBool() && w != u->cell.front())
                l->setSizePolicy(QSizePolicy::Ignored, l->sizePolicy().verticalPolicy());
              if (auto* b = qobject_cast<QPushButton*>(w))  // a "..." beside its entry is small
                b->setMaximumWidth(
                    std::max(b->fontMetrics().horizontalAdvance(b->text()) + 24, b->sizeHint().height()));
              line->addWidget(w);
              allLimited = allLimited && limitedWidth(w);
            }
            if (allLimited) line->addStretch(1);
            grid->addLayout(line, row, from, 1, span);
          }
          if (u->grows) {
            grid->setRowStretch(row, 1);
            box->setStretchFactor(grid, 1);
            grows = true;
          }
          ++row;
          break;
        }
        case FlowUnit::Kind::Buttons:
          for (const auto& line : buttonLines(*u)) {
            auto* buttons = new QHBoxLayout;
            buttons->setSpacing(kMargin);  // the spacing buttonLines counts
            buttons->addStretch(1);
            for (QWidget* w : line) buttons->addWidget(w);
            box->addLayout(buttons);
          }
          break;
        case FlowUnit::Kind::Block:
          box->addWidget(u->block, u->grows ? 1 : 0);
          grows = grows || u->grows;
          break;
      }
    }
    if (!grows) box->addStretch(1);
  }

  const ui::WindowSnapshot& s_;
  const std::vector<QWidget*>& widgets_;
  std::vector<int> parents_;  // the holder each control is drawn in
  int width_ = 0;             // the window's room across (0: no limit)
};

// Declared units in pixels, shrunk by `scale` (below 1 where the declared window is
// larger than the screen's room for it).
int scaledPixels(int units, double scale) { return static_cast<int>(toPixels(units) * scale); }

QRect scaled(const ui::Geometry& g, QWidget* w, double scale) {
  QSize hint = w->sizeHint();
  // A declared width never makes a widget narrower than its least width (an entry's picture).
  return QRect(scaledPixels(g.x, scale), scaledPixels(g.y, scale),
               g.width > 0 ? std::max(scaledPixels(g.width, scale), w->minimumWidth()) : hint.width(),
               g.height > 0
                   ? std::max(scaledPixels(g.height, scale), std::min(hint.height(), toPixels(g.height)))
                   : hint.height());
}

// How much the declared places must shrink so the window fits `room` (1: they fit).
double fitScale(const ui::WindowSnapshot& s, QSize room) {
  int right = toPixels(s.at.width), bottom = toPixels(s.at.height);
  for (const auto& c : s.controls)
    if (!c.toolbar) {
      right = std::max(right, toPixels(c.at.x + c.at.width));
      bottom = std::max(bottom, toPixels(c.at.y + c.at.height));
    }
  double scale = 1.0;
  if (room.width() > 0 && right > room.width()) scale = std::min(scale, double(room.width()) / right);
  if (room.height() > 0 && bottom > room.height()) scale = std::min(scale, double(room.height()) / bottom);
  return scale;
}

// Declared positions are the window's; controls on a tab page are moved by the page's
// place in the window. A toolbar row goes above them all, and they move down by its
// height, which is returned.
int placeDeclared(QWidget* window, const ui::WindowSnapshot& s, const std::vector<QWidget*>& widgets,
                  QSize room) {
  int top = 0;
  if (QHBoxLayout* row = toolbarRow(s, widgets)) {
    auto* bar = new QWidget(window);
    bar->setObjectName(QStringLiteral("vokToolbar"));
    row->setContentsMargins(4, 2, 4, 2);
    bar->setLayout(row);
    bar->setGeometry(0, 0, std::max(bar->sizeHint().width(), window->width()), bar->sizeHint().height());
    top = bar->height();
  }
  const double scale = fitScale(s, QSize(room.width(), room.height() - top));
  for (const auto& c : s.controls) {
    if (c.toolbar) continue;
    QWidget* w = widgets[static_cast<std::size_t>(c.id - 1)];
    const ui::ControlSnapshot* parent =
        c.parent > 0 && c.parent <= static_cast<int>(s.controls.size()) ? &s.controls[c.parent - 1] : nullptr;
    if (c.kind == K::Tab) {
      if (parent && parent->kind == K::Sheet) {
        static_cast<QTabWidget*>(widgets[parent->id - 1])->addTab(w, QString::fromStdString(c.text));
        continue;
      }
      w->setParent(window);
      w->hide();
      continue;
    }
    QRect at = scaled(c.at, w, scale);
    if (parent && parent->kind == K::Tab && parent->parent > 0) {
      const auto& sheet = s.controls[parent->parent - 1];
      auto* tabs = static_cast<QTabWidget*>(widgets[sheet.id - 1]);
      at.translate(-scaledPixels(sheet.at.x, scale) - 2,
                   -scaledPixels(sheet.at.y, scale) - tabs->tabBar()->sizeHint().height() - 2);
      w->setParent(widgets[parent->id - 1]);
    } else {
      w->setParent(window);
      at.translate(0, top);
    }
    w->setGeometry(at);
    if (c.kind == K::Group || c.kind == K::Option || c.kind == K::Sheet) w->lower();
    if (c.kind == K::Prompt)  // the next control is the prompt's field
      if (c.id < static_cast<int>(s.controls.size()) && isField(s.controls[c.id]))
        static_cast<QLabel*>(w)->setBuddy(widgets[c.id]);
  }
  return top;
}

}  // namespace

bool declaresGeometry(const ui::WindowSnapshot& s) {
  for (const auto& c : s.controls)
    if (c.at.width > 0 || c.at.height > 0) return true;
  return false;
}

int layOutWindow(QWidget* window, const ui::WindowSnapshot& s, const std::vector<QWidget*>& widgets,
                 QSize room) {
  if (declaresGeometry(s)) return placeDeclared(window, s, widgets, room);
  RowLayout(s, widgets).fillWindow(window, room);
  return 0;
}

}  // namespace vok::qt
