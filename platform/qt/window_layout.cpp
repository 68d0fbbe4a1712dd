#include "platform/qt/window_layout.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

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

class RowLayout {
 public:
  RowLayout(const ui::WindowSnapshot& s, const std::vector<QWidget*>& widgets) : s_(s), widgets_(widgets) {}

  // The window itself: its toolbar row, then its controls in one column, or side by side
  // in the columns they name.
  void fillWindow(QWidget* window) {
    auto* box = new QVBoxLayout(window);
    if (QHBoxLayout* toolbar = toolbarRow(s_, widgets_)) box->addLayout(toolbar);
    int last = 0;
    for (const auto& c : s_.controls)
      if (c.parent == 0 && !c.toolbar) last = std::max(last, c.column);
    if (last == 0) {
      fill(box, 0);
      return;
    }
    auto* columns = new QHBoxLayout;
    box->addLayout(columns, 1);
    for (int column = 0; column <= last; ++column) {
      auto* inColumn = new QVBoxLayout;
      columns->addLayout(inColumn, 1);
      fill(inColumn, 0, column);
    }
  }

  // Lays out the children of control `parent` inside `container`.
  void fill(QWidget* container, int parent) { fill(new QVBoxLayout(container), parent); }

  // Lays out the children of control `parent` (0: the window; then only those standing
  // in `column`, all of them when it is -1) into `box`.
  void fill(QVBoxLayout* box, int parent, int column = -1) {
    QGridLayout* grid = nullptr;
    QHBoxLayout* buttons = nullptr;
    int row = 0;
    QLabel* prompt = nullptr;
    int promptRow = 0;
    auto close = [&] {
      grid = nullptr;
      buttons = nullptr;
      prompt = nullptr;
    };
    auto inBox = [&](const ui::ControlSnapshot& c) {
      return c.parent == parent && !c.toolbar && (column < 0 || std::max(c.column, 0) == column);
    };
    for (const auto& c : s_.controls) {
      if (!inBox(c)) continue;
      QWidget* w = widgets_[static_cast<std::size_t>(c.id - 1)];
      if (c.kind == K::Prompt) {
        buttons = nullptr;
        if (!grid) {
          grid = new QGridLayout;
          grid->setColumnStretch(1, 1);
          box->addLayout(grid);
          row = 0;
        }
        grid->addWidget(w, row, 0);
        prompt = static_cast<QLabel*>(w);
        promptRow = row++;
      } else if (isField(c)) {
        buttons = nullptr;
        if (!grid) {
          grid = new QGridLayout;
          grid->setColumnStretch(1, 1);
          box->addLayout(grid);
          row = 0;
        }
        const Qt::Alignment align = w->maximumWidth() < QWIDGETSIZE_MAX ? Qt::AlignLeft : Qt::Alignment();
        if (prompt) {
          grid->addWidget(w, promptRow, 1, align);
          prompt->setBuddy(w);
          prompt = nullptr;
        } else {
          grid->addWidget(w, row++, 1, align);
        }
        if (c.kind == K::Option) fill(w, c.id);
      } else if (c.kind == K::Button) {
        grid = nullptr;
        prompt = nullptr;
        if (!buttons) {
          buttons = new QHBoxLayout;
          buttons->addStretch(1);
          box->addLayout(buttons);
        }
        buttons->addWidget(w);
      } else if (c.kind == K::Sheet) {
        close();
        box->addWidget(w, 1);
        auto* sheet = static_cast<QTabWidget*>(w);
        for (const auto& t : s_.controls)
          if (t.parent == c.id && t.kind == K::Tab) {
            QWidget* page = widgets_[static_cast<std::size_t>(t.id - 1)];
            sheet->addTab(page, QString::fromStdString(t.text));
            fill(page, t.id);
          }
      } else if (c.kind == K::Group) {
        close();
        box->addWidget(w);
        fill(w, c.id);
      } else if (c.kind == K::List) {
        close();
        box->addWidget(w, 1);
      } else if (c.kind == K::String || c.kind == K::Image) {
        close();
        box->addWidget(w);
      } else if (c.kind == K::Radio && parent > 0 && s_.controls[parent - 1].kind == K::Option) {
        close();
        box->addWidget(w);  // the option's radios one under the other
      } else {
        w->setParent(box->parentWidget());  // a radio or tab outside its option or sheet
        w->hide();
      }
    }
    bool stretches = false;
    for (const auto& c : s_.controls)
      if (inBox(c) && (c.kind == K::List || c.kind == K::Sheet || c.kind == K::Text)) stretches = true;
    if (!stretches) box->addStretch(1);
  }

 private:
  const ui::WindowSnapshot& s_;
  const std::vector<QWidget*>& widgets_;
};

QRect scaled(const ui::Geometry& g, QWidget* w) {
  QSize hint = w->sizeHint();
  // A declared width never makes a widget narrower than its least width (an entry's picture).
  return QRect(toPixels(g.x), toPixels(g.y),
               g.width > 0 ? std::max(toPixels(g.width), w->minimumWidth()) : hint.width(),
               g.height > 0 ? toPixels(g.height) : hint.height());
}

// Declared positions are the window's; controls on a tab page are moved by the page's
// place in the window. A toolbar row goes above them all, and they move down by its
// height, which is returned.
int placeDeclared(QWidget* window, const ui::WindowSnapshot& s, const std::vector<QWidget*>& widgets) {
  int top = 0;
  if (QHBoxLayout* row = toolbarRow(s, widgets)) {
    auto* bar = new QWidget(window);
    bar->setObjectName(QStringLiteral("vokToolbar"));
    row->setContentsMargins(4, 2, 4, 2);
    bar->setLayout(row);
    bar->setGeometry(0, 0, std::max(bar->sizeHint().width(), window->width()), bar->sizeHint().height());
    top = bar->height();
  }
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
    QRect at = scaled(c.at, w);
    if (parent && parent->kind == K::Tab && parent->parent > 0) {
      const auto& sheet = s.controls[parent->parent - 1];
      auto* tabs = static_cast<QTabWidget*>(widgets[sheet.id - 1]);
      at.translate(-toPixels(sheet.at.x) - 2,
                   -toPixels(sheet.at.y) - tabs->tabBar()->sizeHint().height() - 2);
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

int layOutWindow(QWidget* window, const ui::WindowSnapshot& s, const std::vector<QWidget*>& widgets) {
  if (declaresGeometry(s)) return placeDeclared(window, s, widgets);
  RowLayout(s, widgets).fillWindow(window);
  return 0;
}

}  // namespace vok::qt
