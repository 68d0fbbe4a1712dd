#pragma once
// One procedure window as widgets: built from the window's first snapshot, updated in
// place from every snapshot after it, and turning what the operator does into the
// runtime's events (typed text, pressed buttons, ticks, choices, list rows, pages,
// header clicks and alerted keys, and, told by its MDI child, moves and resizes). Text
// typed into an entry is sent before any later event of the same window, so the runtime
// sees it in the order it was typed.
#include <QWidget>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/event.h"
#include "platform/ui/window_snapshot.h"

namespace vok::qt {

class ListTable;

class WindowView final : public QWidget {
 public:
  using Send = std::function<void(ui::Event)>;
  // Told what the operator is typing into an entry or text box and has not left yet
  // (nullopt: nothing any more), as each key changes it.
  using Typing = std::function<void(int control, std::optional<std::string> text)>;
  // `room` is the most the window's contents may take on screen (empty: no limit).
  WindowView(const ui::WindowSnapshot& snapshot, Send send, QWidget* parent = nullptr, QSize room = {});

  void update(const ui::WindowSnapshot& snapshot);
  void setTyping(Typing typing) { typing_ = std::move(typing); }
  const ui::WindowSnapshot& snapshot() const { return snapshot_; }
  // The size the window declares, in pixels; empty when it leaves it to the layout.
  QSize declaredSize() const;
  // The least size the window allows the operator, in pixels; 0 where it sets none.
  QSize leastSize() const;

  // The operator moved the window to `at` (pixels in the MDI area), or resized it: the
  // runtime hears the new place, or each list's new row count and then the new size.
  void sendMoved(QPoint at);
  // `arranged`: the frame gave the size (Tile), not the operator; the window keeps its own.
  void sendResized(bool arranged = false);
  // Once the window is shown: when a list shows room for more or fewer rows than the
  // runtime reads a page of, the runtime hears the window's size, so its pages fill the lists.
  void fitLists();
  // Once the window is shown and active: the focus goes to the control the runtime put
  // it in (Qt gives a window it shows the focus of its own choosing, whatever a hidden
  // widget was given before).
  void focusAsShown();
  // The window came in front: `tell` tells its procedure so once what brought it there has
  // run its course (a click into one of its entries tells that entry first). Meanwhile
  // what the operator does in it, but move the focus, waits for it: a click acts on the
  // window as it stands in front, with its rights and rows as they are now.
  void cameToFront(std::function<void()> tell);

  // A control's widget by name (else by its text without '&'), or null.
  QWidget* widget(std::string_view nameOrText) const;
  QWidget* widget(int id) const;
  ListTable* list(std::string_view name) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The rows a shown list has room for, 0 for a list not shown.
  int rowsShown(const ListTable* table) const;
  void build();
  // One try at building the window's widgets and layout, in type of `percent` of the
  // usual size; true when the result fits the room.
  bool buildAt(int percent);
  void tearDown();
  void wire(const ui::ControlSnapshot& control, QWidget* widget);
  void apply();
  bool hiddenThroughParents(const ui::ControlSnapshot& control) const;
  void send(ui::Event e);
  void accepted(int control, std::optional<std::string> value = std::nullopt);
  void key(ui::Key key, int control);
  // Sends the text typed into entries and text boxes that the runtime has not seen.
  void flushTyped();
  // Tells typing_ what control `id` holds typed and not yet sent (or that it holds none).
  void noteTyping(int id);

  ui::WindowSnapshot snapshot_;
  Send send_;
  Typing typing_;
  std::set<int> typingNoted_;      // controls typing_ was told hold typed text
  std::vector<QWidget*> widgets_;  // widgets_[id - 1] shows control id
  bool applying_ = false;
  int focus_ = 0;
  bool frontUntold_ = false;     // came in front, and its procedure is not yet told
  std::vector<ui::Event> held_;  // the operator's events waiting for that
  int toolbarHeight_ = 0;        // pixels a toolbar row adds above declared geometry
  QSize room_;
};

}  // namespace vok::qt
