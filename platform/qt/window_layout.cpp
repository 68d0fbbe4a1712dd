#include "platform/qt/window_layout.h"

#include <algorithm>

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>

#include "platform/qt/units.h"

namespace vok::qt {

namespace {

using K = ui::ControlKind;

bool isField(K kind) {
  return kind == K::Entry || kind == K::Text || kind == K::DropList || kind == K::Check ||
         kind == K::Option || kind == K::Progress;
}

class RowLayout {
 public:
  RowLayout(const ui::WindowSnapshot& s, const std::vector<QWidget*>& widgets) : s_(s), widgets_(widgets) {}

  // Lays out the children of control `parent` (0: the window) inside `container`.
  void fill(QWidget* container, int parent) {
    auto* box = new QVBoxLayout(container);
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
    for (const auto& c : s_.controls) {
      if (c.parent != parent) continue;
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
      } else if (isField(c.kind)) {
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
      } else {
        w->setParent(container);  // a radio or tab outside its option or sheet
        w->hide();
      }
    }
    if (!hasStretch(s_, parent)) box->addStretch(1);
  }

 private:
  static bool hasStretch(const ui::WindowSnapshot& s, int parent) {
    for (const auto& c : s.controls)
      if (c.parent == parent && (c.kind == K::List || c.kind == K::Sheet || c.kind == K::Text)) return true;
    return false;
  }

  const ui::WindowSnapshot& s_;
  const std::vector<QWidget*>& widgets_;
};

QRect scaled(const ui::Geometry& g, QWidget* w) {
  QSize hint = w->sizeHint();
  // A declared width never makes a widget narrower than its least width (an entry's picture).
  return QRect(toPixels(g.x), toPixels(g.y), g.width > 0 ? std::max(toPixels(g.width), w->minimumWidth()) : hint.width(),
               g.height > 0 ? toPixels(g.height) : hint.height());
}

// Declared positions are the window's; controls on a tab page are moved by the page's
// place in the window.
void placeDeclared(QWidget* window, const ui::WindowSnapshot& s, const std::vector<QWidget*>& widgets) {
  for (const auto& c : s.controls) {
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
    }
    w->setGeometry(at);
    if (c.kind == K::Group || c.kind == K::Option || c.kind == K::Sheet) w->lower();
    if (c.kind == K::Prompt)  // the next control is the prompt's field
      if (c.id < static_cast<int>(s.controls.size()) && isField(s.controls[c.id].kind))
        static_cast<QLabel*>(w)->setBuddy(widgets[c.id]);
  }
}

}  // namespace

bool declaresGeometry(const ui::WindowSnapshot& s) {
  for (const auto& c : s.controls)
    if (c.at.width > 0 || c.at.height > 0) return true;
  return false;
}

void layOutWindow(QWidget* window, const ui::WindowSnapshot& s, const std::vector<QWidget*>& widgets) {
  if (declaresGeometry(s)) {
    placeDeclared(window, s, widgets);
    return;
  }
  RowLayout(s, widgets).fill(window, 0);
}

}  // namespace vok::qt
