// How a window stands on screen: its controls' fonts, its toolbar row, its columns, the
// least size it allows, and the operator's moves and resizes back into the runtime.
#include <QHeaderView>
#include <QLayout>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/qt/units.h"
#include "platform/ui/message_window.h"
#include "platform/ui/request.h"
#include "platform/ui/standard_menus.h"
#include "platform/ui/thread_context.h"
#include "platform/ui/window_manager.h"
#include "tests/qt/qt_test_support.h"

using namespace vok;
using namespace vok::test;
using namespace vok::ui;

static auto* const windowShapeRenderTestApp = ::testing::AddGlobalTestEnvironment(new QtApplication);

namespace {

// What the procedure saw of its window, for the test thread to read.
struct Seen {
  std::mutex mutex;
  std::vector<Event> shapeEvents;  // Moved and Resized, as taken
  std::vector<std::string> pressed;
  Geometry at;       // the window's place and size after the last of them
  int pageRows = 0;  // the list's page after the last window Resized
};

// A window declared by `declare`; `pressed` runs on the procedure thread when a button
// is pressed. The manager records what it takes.
void ShapeWindow(const std::string& title, Geometry at, std::function<void(Window&)> declare,
                 std::function<void(Window&, Control&)> pressed, Seen& seen) {
  Window w(title, at);
  declare(w);
  struct Manager : WindowManager {
    Manager(Window& w, std::function<void(Window&, Control&)> pressed, Seen& seen)
        : WindowManager("ShapeWindow", w), pressed_(std::move(pressed)), seen_(seen) {}
    int takeAccepted(Control& c) override {
      {
        std::lock_guard lock(seen_.mutex);
        seen_.pressed.push_back(c.name);
      }
      if (pressed_) pressed_(window(), c);
      return WindowManager::takeAccepted(c);
    }
    int takeWindowEvent(const Event& e) override {
      const int level = WindowManager::takeWindowEvent(e);
      if (e.kind == EventKind::Moved || e.kind == EventKind::Resized) {
        std::lock_guard lock(seen_.mutex);
        seen_.shapeEvents.push_back(e);
        seen_.at = window().at;
        if (Control* list = window().find("List"); list && e.control == 0)
          seen_.pageRows = window().listOf(*list).pageRows;
      }
      return level;
    }
    std::function<void(Window&, Control&)> pressed_;
    Seen& seen_;
  };
  Manager manager(w, std::move(pressed), seen);
  manager.setRememberPosition(false);
  manager.run();
}

// Where a control's widget stands in its window (empty when it is not in it).
QRect placeIn(qt::WindowView* v, const char* name) {
  QWidget* w = v->widget(name);
  return w && v->isAncestorOf(w) ? QRect(w->mapTo(v, QPoint(0, 0)), w->size()) : QRect();
}

}  // namespace

class WindowShape : public RendererTest {
 protected:
  qt::WindowView* open(const std::string& title, Geometry at, std::function<void(Window&)> declare,
                       std::function<void(Window&, Control&)> pressed = {}) {
    run([this, title, at, declare, pressed] { ShapeWindow(title, at, declare, pressed, seen); });
    qt::WindowView* v = windowTitled(title);
    if (v && v->layout()) v->layout()->activate();
    return v;
  }
  std::vector<Event> shapeEvents() {
    std::lock_guard lock(seen.mutex);
    return seen.shapeEvents;
  }
  Seen seen;  // outlives the procedures: TearDown ends them first
};

TEST_F(WindowShape, ControlFontsReachTheirWidgets) {
  qt::WindowView* v = open(
      "Fonts", {},
      [](Window& w) {
        w.string("Fixed", "fixed").font = {"Courier New", 14, true, false};
        w.string("Face", "face").font.face = "Arial";
        w.string("Plain", "plain");
        w.button("Plainer", "Plainer");
      },
      [](Window& w, Control& c) {
        if (c.name == "Plainer") w["Fixed"].font = {};
      });
  ASSERT_NE(v, nullptr);
  struct Case {
    const char* control;
    QString family;
    int points;  // 0: the default size
    bool bold;
  };
  const int defaultPoints = v->font().pointSize();
  for (const Case& c : {Case{"Fixed", "Courier New", 14, true}, Case{"Face", "Arial", 0, false}}) {
    SCOPED_TRACE(c.control);
    const QFont f = v->widget(c.control)->font();
    EXPECT_EQ(f.family(), c.family);
    EXPECT_EQ(f.pointSize(), c.points ? c.points : defaultPoints);
    EXPECT_EQ(f.bold(), c.bold);
  }
  EXPECT_FALSE(v->widget("Plain")->testAttribute(Qt::WA_SetFont));
  EXPECT_EQ(v->widget("Plain")->font(), v->font());

  // A font taken away leaves the widget with the window's again.
  click(v->widget("Plainer"));
  ASSERT_TRUE(waitFor([&] { return v->widget("Fixed")->font() == v->font(); }));
}

TEST_F(WindowShape, ToolbarButtonsStandAboveTheOtherControlsAndPress) {
  for (bool declared : {false, true}) {
    SCOPED_TRACE(declared ? "declared geometry" : "rows");
    const std::string title = declared ? "Toolbar declared" : "Toolbar rows";
    qt::WindowView* v = open(title, {0, 0, 160, 80}, [declared](Window& w) {
      w.prompt("NamePrompt", "Name").at = declared ? Geometry{4, 4, 30, 10} : Geometry{};
      w.entry("Name", Binding(), "@s20").at = declared ? Geometry{40, 4, 80, 10} : Geometry{};
      for (const char* name : {"FirstRecord", "NextRecord"}) {
        Control& b = w.button(name, name[0] == 'F' ? "|<" : ">");
        b.toolbar = true;
        b.tip = std::string("Go to the ") + (name[0] == 'F' ? "first" : "next") + " record";
      }
    });
    ASSERT_NE(v, nullptr);
    const QRect first = placeIn(v, "FirstRecord"), next = placeIn(v, "NextRecord");
    const QRect name = placeIn(v, "Name"), prompt = placeIn(v, "NamePrompt");
    EXPECT_TRUE(v->widget("NextRecord")->isVisible());
    EXPECT_EQ(first.top(), next.top());
    EXPECT_LT(first.right(), next.left());
    EXPECT_LE(first.bottom(), std::min(name.top(), prompt.top()));
    EXPECT_LT(first.width(), name.width());  // small buttons
    EXPECT_EQ(v->widget("FirstRecord")->toolTip(), "Go to the first record");

    click(v->widget("NextRecord"));
    ASSERT_TRUE(waitFor([&] {
      std::lock_guard lock(seen.mutex);
      return !seen.pressed.empty() && seen.pressed.back() == "NextRecord";
    }));
  }
}

TEST_F(WindowShape, GroupsNamingColumnsStandSideBySide) {
  for (int rightColumn : {0, 1}) {
    SCOPED_TRACE(rightColumn);
    const std::string title = "Columns " + std::to_string(rightColumn);
    qt::WindowView* v = open(title, {}, [rightColumn](Window& w) {
      for (const char* name : {"Left", "Right"}) {
        Control& g = w.group(name, name);
        g.column = name[0] == 'R' ? rightColumn : 0;
        w.prompt(std::string(name) + "Prompt", "Code").parent = g.id;
        w.entry(std::string(name) + "Code", Binding(), "@s10").parent = g.id;
      }
      Control& option = w.option("Action", "Action", Binding());
      option.parent = w["Right"].id;
      w.radio(option, "Deliver", "Deliver", "D");
      w.radio(option, "Pickup", "Pickup", "P");
      w.button("OK", "&OK").column = rightColumn;
    });
    ASSERT_NE(v, nullptr);
    const QRect left = placeIn(v, "Left"), right = placeIn(v, "Right"), ok = placeIn(v, "OK");
    ASSERT_FALSE(left.isEmpty());
    if (rightColumn == 0) {  // one column, as every window without columns
      EXPECT_EQ(right.left(), left.left());
      EXPECT_GE(right.top(), left.bottom());
    } else {
      EXPECT_GE(right.left(), left.right());
      EXPECT_EQ(right.top(), left.top());
      EXPECT_GE(ok.left(), left.right());  // under the group of its column
    }
    EXPECT_GE(ok.top(), right.bottom());
    EXPECT_TRUE(v->widget("Right")->isAncestorOf(v->widget("RightCode")));
    // An option's few short radios stand side by side inside it.
    const QRect action = placeIn(v, "Action"), deliver = placeIn(v, "Deliver"), pickup = placeIn(v, "Pickup");
    EXPECT_TRUE(action.contains(deliver) && action.contains(pickup));
    EXPECT_GE(pickup.left(), deliver.right());
    EXPECT_EQ(pickup.top(), deliver.top());
  }
}

TEST_F(WindowShape, ChildKeepsTheLeastSizeTheWindowAllows) {
  qt::WindowView* v = open(
      "Least", {0, 0, 160, 100},
      [](Window& w) {
        w.minWidth = 150;
        w.minHeight = 90;
        w.entry("Name", Binding(), "@s10");
        w.button("Grow", "Grow");
      },
      [](Window& w, Control& c) {
        if (c.name != "Grow") return;
        w.minWidth = 260;
        w.minHeight = 180;
      });
  ASSERT_NE(v, nullptr);
  QMdiSubWindow* child = childOf(v);
  child->resize(20, 20);
  QCoreApplication::processEvents();
  EXPECT_GE(v->width(), qt::toPixels(150));
  EXPECT_GE(v->height(), qt::toPixels(90));
  EXPECT_LT(v->width(), qt::toPixels(160));  // no more than the least

  // A larger least size from a later snapshot grows the child.
  click(v->widget("Grow"));
  ASSERT_TRUE(waitFor([&] { return v->width() >= qt::toPixels(260) && v->height() >= qt::toPixels(180); }));
}

TEST_F(WindowShape, OperatorsMovesAndResizesReachTheProcedure) {
  qt::WindowView* v = open("Moving", {0, 0, 160, 120}, [](Window& w) {
    Control& list = w.list("List", {{"Code"}});
    w.listOf(list).pageRows = 1;
    w.button("OK", "&OK");
  });
  ASSERT_NE(v, nullptr);
  QMdiSubWindow* child = childOf(v);
  // Opening places and sizes the child: nothing of that is the operator's. The window
  // hears only how many rows its list has room for, so that its page (one row as
  // declared) fills the list.
  waitFor([] { return false; }, 400);
  {
    std::lock_guard lock(seen.mutex);
    ASSERT_EQ(seen.shapeEvents.size(), 2u);
    EXPECT_EQ(seen.shapeEvents[0].control, v->snapshot().control("List")->id);
    EXPECT_EQ(seen.shapeEvents[1].control, 0);
    EXPECT_GT(seen.pageRows, 1);
    seen.shapeEvents.clear();
  }

  // A drag resizes many times; the procedure hears of it once it has settled.
  for (int step = 1; step <= 3; ++step) child->resize(child->width() + 40, child->height() + 60);
  ASSERT_TRUE(waitFor([&] {
    auto events = shapeEvents();
    return !events.empty() && events.back().control == 0;
  }));
  waitFor([] { return false; }, 300);
  auto* table = v->list("List");
  const int rows = table->viewport()->height() / table->verticalHeader()->defaultSectionSize();
  ASSERT_GT(rows, 1);
  std::vector<Event> events = shapeEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, EventKind::Resized);  // first the list's rows ...
  EXPECT_EQ(events[0].control, v->snapshot().control("List")->id);
  EXPECT_EQ(events[0].row, rows);
  EXPECT_EQ(events[1].kind, EventKind::Resized);  // ... then the window's size
  EXPECT_EQ(events[1].control, 0);
  EXPECT_EQ(events[1].at.width, qt::toUnits(v->width()));
  EXPECT_EQ(events[1].at.height, qt::toUnits(v->height()));
  {
    std::lock_guard lock(seen.mutex);
    EXPECT_EQ(seen.at.width, qt::toUnits(v->width()));
    EXPECT_EQ(seen.pageRows, rows);
  }

  child->move(100, 60);
  ASSERT_TRUE(waitFor([&] { return shapeEvents().size() == 3; }));
  events = shapeEvents();
  EXPECT_EQ(events[2].kind, EventKind::Moved);
  EXPECT_EQ(events[2].at.x, 50);
  EXPECT_EQ(events[2].at.y, 30);
  std::lock_guard lock(seen.mutex);
  EXPECT_EQ(seen.at.x, 50);
  EXPECT_EQ(seen.at.y, 30);
}

// A window the operator makes the active one gains the focus (so rights and refreshes
// are looked at again); one the renderer activates itself, opening or closing others,
// does not hear of it from the renderer.
TEST_F(WindowShape, ActivatingAWindowTellsItsProcedureItGainedTheFocus) {
  struct Gains {
    std::atomic<int> count{0};
  };
  auto gains = std::make_shared<std::array<Gains, 2>>();
  auto focusWindow = [gains](int which, const std::string& title) {
    Window w(title, {0, 0, 120, 60});
    w.button("Close", "Close");
    struct Manager : WindowManager {
      Manager(Window& w, std::atomic<int>& count) : WindowManager("FocusWindow", w), count_(count) {}
      int takeWindowEvent(const Event& e) override {
        if (e.kind == EventKind::GainFocus) ++count_;
        return WindowManager::takeWindowEvent(e);
      }
      std::atomic<int>& count_;
    } manager(w, (*gains)[which].count);
    manager.setRememberPosition(false);
    manager.run();
  };
  run([focusWindow] { focusWindow(0, "First"); });
  qt::WindowView* first = windowTitled("First");
  run([focusWindow] { focusWindow(1, "Second"); });
  qt::WindowView* second = windowTitled("Second");
  ASSERT_TRUE(first && second);
  waitFor([] { return false; }, 200);
  EXPECT_EQ((*gains)[0].count.load(), 0);  // opening the second activated it, not the operator
  EXPECT_EQ((*gains)[1].count.load(), 0);

  renderer->area().setActiveSubWindow(childOf(first));
  EXPECT_TRUE(waitFor([&] { return (*gains)[0].count.load() == 1; }));
  renderer->area().setActiveSubWindow(childOf(second));
  EXPECT_TRUE(waitFor([&] { return (*gains)[1].count.load() == 1; }));
  renderer->area().setActiveSubWindow(childOf(second));  // already active: nothing new
  waitFor([] { return false; }, 200);
  EXPECT_EQ((*gains)[0].count.load(), 1);
  EXPECT_EQ((*gains)[1].count.load(), 1);
}

// The program's close asks a window that is not in front: the window comes in front
// before its question and stays there when the operator keeps it open.
TEST_F(WindowShape, AWindowTheProgramAsksToCloseComesToTheFrontAndStays) {
  auto askingWindow = [](const std::string& title) {
    Window w(title, {0, 0, 120, 60});
    w.button("Close", "Close");
    struct Manager : WindowManager {
      using WindowManager::WindowManager;
      int takeCloseEvent() override {
        const unsigned answer =
            message("Close it?", "Closing", Icon::Question, Button::Yes | Button::No, Button::No);
        return answer == Button::Yes ? Level::Benign : Level::Notify;
      }
    } manager("AskingWindow", w);
    manager.setRememberPosition(false);
    manager.run();
  };
  EndsProcedures end{*this};
  test::Procedure& asking = run([askingWindow] { askingWindow("Asking"); });
  qt::WindowView* first = windowTitled("Asking");
  run([askingWindow] { askingWindow("Other"); });
  qt::WindowView* other = windowTitled("Other");
  ASSERT_TRUE(first && other);
  ASSERT_TRUE(waitFor([&] { return renderer->area().activeSubWindow() == childOf(other); }));

  postEvent(asking.thread.threadNo(), WindowManager::programClosing());
  QMessageBox* box = nullptr;
  ASSERT_TRUE(waitFor([&] { return (box = renderer->messageBox()) != nullptr; }));
  EXPECT_EQ(renderer->area().activeSubWindow(), childOf(first));
  EXPECT_EQ(renderer->area().subWindowList(QMdiArea::StackingOrder).back(), childOf(first));
  click(box->button(QMessageBox::No));
  waitFor([] { return false; }, 300);
  EXPECT_EQ(renderer->window("Asking"), first);
  EXPECT_EQ(renderer->area().activeSubWindow(), childOf(first));
  EXPECT_EQ(renderer->area().subWindowList(QMdiArea::StackingOrder).back(), childOf(first));
}

// Tabbing or clicking into a control tells the procedure; focus the renderer sets from
// a snapshot does not.
TEST_F(WindowShape, FocusTheOperatorMovesReachesTheProcedure) {
  auto entered = std::make_shared<std::vector<std::string>>();
  auto mutex = std::make_shared<std::mutex>();
  run([entered, mutex] {
    Window w("Focus", {0, 0, 160, 80});
    std::string a, b;
    w.entry("A", Binding::local(a), "@s10");
    w.entry("B", Binding::local(b), "@s10");
    struct Manager : WindowManager {
      Manager(Window& w, std::vector<std::string>& seen, std::mutex& m)
          : WindowManager("FocusProbe", w), seen_(seen), m_(m) {}
      int takeSelected(Control& c) override {
        std::lock_guard lock(m_);
        seen_.push_back(c.name);
        return WindowManager::takeSelected(c);
      }
      std::vector<std::string>& seen_;
      std::mutex& m_;
    } manager(w, *entered, *mutex);
    manager.setRememberPosition(false);
    manager.run();
  });
  qt::WindowView* v = windowTitled("Focus");
  ASSERT_NE(v, nullptr);
  QApplication::setActiveWindow(&renderer->frame());
  waitFor([] { return false; }, 100);
  v->widget("B")->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(waitFor([&] {
    std::lock_guard lock(*mutex);
    return entered->size() == 1;
  }));
  v->widget("A")->setFocus(Qt::OtherFocusReason);  // not the operator's doing
  v->widget("B")->setFocus(Qt::MouseFocusReason);
  waitFor([] { return false; }, 200);
  std::lock_guard lock(*mutex);
  EXPECT_EQ(*entered, (std::vector<std::string>{"B", "B"}));
}

// A window that declares its size opens at that size, with no more than the child's own
// frame around it.
TEST_F(WindowShape, ADeclaredSizeIsTheSizeItOpensAt) {
  qt::WindowView* v = open("Sized", {0, 0, 180, 90}, [](Window& w) {
    w.prompt("LoginPrompt", "Login ID:");
    w.entry("Login", Binding(), "@s20");
    w.button("OK", "OK");
  });
  ASSERT_NE(v, nullptr);
  QMdiSubWindow* child = childOf(v);
  waitFor([] { return false; }, 100);
  EXPECT_EQ(v->size(), QSize(360, 180));
  EXPECT_LT(child->width() - v->width(), 40);
  EXPECT_LT(child->height() - v->height(), 60);
}

// Buttons that show no text show a standard picture and say in their tip what they do.
TEST_F(WindowShape, IconButtonsShowTheirPictureAndTip) {
  qt::WindowView* v = open("Icons", {}, [](Window& w) {
    w.iconButton("Close", icon::Close, "Close");
    w.iconButton("PreviousDate", icon::Previous, "Previous date");
    w.iconButton("ClearSelection", icon::Clear, "Clear the selection");
    w.button("Plain", "&Plain");
  });
  ASSERT_NE(v, nullptr);
  for (const char* name : {"Close", "PreviousDate", "ClearSelection"}) {
    SCOPED_TRACE(name);
    auto* b = qobject_cast<QPushButton*>(v->widget(name));
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->text().isEmpty());
    EXPECT_FALSE(b->icon().isNull());
    EXPECT_FALSE(b->toolTip().isEmpty());
  }
  EXPECT_TRUE(qobject_cast<QPushButton*>(v->widget("Plain"))->icon().isNull());
}

// Read-only fields are no tab stops and the window starts in its first field the
// operator may type into; one made editable again takes its tab stop back.
TEST_F(WindowShape, ReadOnlyFieldsAreNoTabStops) {
  qt::WindowView* v = open(
      "Tab stops", {},
      [](Window& w) {
        w.entry("Number", Binding(), "@n7").readOnly = true;
        w.button("Details", "Details");
        w.entry("Code", Binding(), "@s10");
        w.button("Unlock", "Unlock");
      },
      [](Window& w, Control& c) {
        if (c.name == "Unlock") w["Number"].readOnly = false;
      });
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->snapshot().focus, v->snapshot().control("Code")->id);
  EXPECT_EQ(v->widget("Number")->focusPolicy(), Qt::ClickFocus);
  EXPECT_EQ(v->widget("Code")->focusPolicy(), Qt::StrongFocus);
  click(v->widget("Unlock"));
  EXPECT_TRUE(waitFor([&] { return v->widget("Number")->focusPolicy() == Qt::StrongFocus; }));
}

// A window kept at a place beyond today's area opens whole inside it.
TEST_F(WindowShape, AKeptPlaceOffTheAreaOpensOnScreen) {
  renderer->frame().resize(800, 600);
  QCoreApplication::processEvents();
  qt::WindowView* v =
      open("Far away", {3000, 2000, 120, 80}, [](Window& w) { w.entry("Name", Binding(), "@s10"); });
  ASSERT_NE(v, nullptr);
  const QRect shown = childOf(v)->geometry();
  const QRect area(QPoint(0, 0), renderer->area().viewport()->size());
  EXPECT_TRUE(area.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                    << shown.height() << " in " << area.width() << "x" << area.height();
}

// Tile sets the windows side by side, none smaller than it allows, none over another.
TEST_F(WindowShape, TileKeepsEachWindowsLeastSize) {
  renderer->frame().resize(900, 700);
  std::vector<qt::WindowView*> views;
  for (int i = 0; i < 4; ++i) {
    const std::string title = "Tiled " + std::to_string(i);
    // Four of them do not fit the area side by side: Tile must not squeeze them.
    views.push_back(open(title, {0, 0, 260, 180}, [](Window& w) {
      w.minWidth = 260;
      w.minHeight = 180;
      w.entry("Name", Binding(), "@s10");
    }));
    ASSERT_NE(views.back(), nullptr);
  }
  renderer->tile();
  QCoreApplication::processEvents();
  std::vector<QRect> placed;
  for (qt::WindowView* v : views) {
    QMdiSubWindow* child = childOf(v);
    EXPECT_GE(child->width(), child->minimumWidth());
    EXPECT_GE(child->height(), child->minimumHeight());
    EXPECT_GE(v->width(), qt::toPixels(260));
    EXPECT_GE(v->height(), qt::toPixels(180));
    for (const QRect& other : placed) EXPECT_FALSE(other.intersects(child->geometry()));
    placed.push_back(child->geometry());
  }
}

// The Window menu lists the open windows, the active one ticked; choosing one brings it
// to the front. The main window opens maximised.
TEST_F(WindowShape, TheWindowMenuListsTheOpenWindows) {
  run([] {
    Window frame("Frame", {});
    addWindowMenu(frame.menu, "Window");
    frame.menu.addMenu("&Other");
    WindowManager manager("TestFrame", frame);
    manager.setRememberPosition(false);
    manager.run();
  });
  ASSERT_TRUE(
      waitFor([&] { return renderer->frameWindow() != nullptr && renderer->menus().menu("Window"); }));
  qt::WindowView* first = open("First", {}, [](Window& w) { w.entry("Name", Binding(), "@s10"); });
  qt::WindowView* second = open("Second", {}, [](Window& w) { w.entry("Name", Binding(), "@s10"); });
  ASSERT_TRUE(first && second);
  QMenu* menu = renderer->menus().menu("Window");
  emit menu->aboutToShow();
  QStringList listed;
  QAction* firstAction = nullptr;
  for (QAction* a : menu->actions())
    if (a->property("vokOpenWindow").toBool() && !a->isSeparator()) {
      listed << a->text() + (a->isChecked() ? "*" : "");
      if (a->text().endsWith("First")) firstAction = a;
    }
  EXPECT_EQ(listed, (QStringList{"&1 First", "&2 Second*"}));
  ASSERT_NE(firstAction, nullptr);
  firstAction->trigger();
  EXPECT_TRUE(waitFor([&] { return renderer->area().activeSubWindow() == childOf(first); }));

  renderer->showMaximised();
  EXPECT_TRUE(renderer->frame().windowState() & Qt::WindowMaximized);
}

// A window that closes gives the front to the window that opened it (a look-up to its
// form, a form to its list) and leaves every other window where it stood: a window of
// the same thread further down, or one of another thread, does not come up between.
// The last window of a thread gives it to the window just under it.
TEST_F(WindowShape, AClosingWindowGivesTheFrontToItsCallerAndLeavesTheOthersAsTheyStood) {
  auto titles = [this] {
    std::vector<std::string> out;
    for (QMdiSubWindow* c : renderer->area().subWindowList(QMdiArea::StackingOrder))
      out.push_back(c->windowTitle().toStdString() + (c == renderer->area().activeSubWindow() ? "*" : ""));
    return out;
  };
  // The window whose control holds the frame's focus.
  auto focusIn = [this] {
    QWidget* focus = renderer->frame().focusWidget();
    for (qt::WindowView* v : renderer->windows())
      if (focus && v->isAncestorOf(focus)) return v->snapshot().title;
    return std::string();
  };
  auto closeTitled = [this](const std::string& title) {
    qt::WindowView* v = renderer->window(title);
    ASSERT_NE(v, nullptr) << title;
    childOf(v)->close();  // the operator's close box
    ASSERT_TRUE(waitFor([&] { return renderer->window(title) == nullptr; })) << title;
    waitFor([] { return false; }, 200);  // let the area settle
  };
  const auto plain = [](Window& w) { w.button("Open", "Open"); };
  open("Other", {}, plain);
  // A list, its form, the form's line and the line's look-up, each opened from the one
  // before on one thread.
  const std::vector<std::string> chain = {"List", "Form", "Line", "Look-up"};
  std::function<void(Window&, Control&)> openNext = [&](Window& w, Control& c) {
    const auto at = std::find(chain.begin(), chain.end(), w.title);
    if (c.name == "Open" && at + 1 != chain.end()) ShapeWindow(*(at + 1), {}, plain, openNext, seen);
  };
  EndsProcedures end{*this};  // before the chain and its opener go
  open(chain.front(), {}, plain, openNext);
  for (std::size_t i = 1; i < chain.size(); ++i) {
    click(renderer->window(chain[i - 1])->widget("Open"));
    ASSERT_NE(windowTitled(chain[i]), nullptr) << chain[i];
  }
  ASSERT_TRUE(waitFor([&] { return titles().back() == "Look-up*"; }));

  closeTitled("Look-up");
  EXPECT_EQ(titles(), (std::vector<std::string>{"Other", "List", "Form", "Line*"}));
  EXPECT_EQ(focusIn(), "Line");
  closeTitled("Line");
  EXPECT_EQ(titles(), (std::vector<std::string>{"Other", "List", "Form*"}));
  EXPECT_EQ(focusIn(), "Form");

  open("Late", {}, plain);
  ASSERT_TRUE(waitFor([&] { return titles().back() == "Late*"; }));
  closeTitled("Late");
  EXPECT_EQ(titles(), (std::vector<std::string>{"Other", "List", "Form*"}));
  EXPECT_EQ(focusIn(), "Form");
}

// A window its program closes (a report's progress ending) while the operator types in a
// window of another thread gives the front back within its own thread only when that
// thread had it: the operator's window keeps the front, the focus and what is typed; the
// window that opened the closed one takes input again where it stands.
TEST_F(WindowShape, AWindowItsProgramClosesLeavesTheOperatorsWindowInFrontWithItsFocus) {
  auto finish = std::make_shared<std::atomic<bool>>(false);
  std::function<void(Window&, Control&)> openProgress = [finish](Window&, Control& c) {
    if (c.name != "Open") return;
    Window w("Progress", {0, 0, 120, 40});
    w.timer = 5;
    w.button("Stop", "Stop");
    struct Manager : WindowManager {
      Manager(Window& w, std::shared_ptr<std::atomic<bool>> finish)
          : WindowManager("ProgressProbe", w), finish_(std::move(finish)) {}
      int takeTimer() override {
        if (*finish_) closeWindow(ui::response::Completed);
        return Level::Benign;
      }
      std::shared_ptr<std::atomic<bool>> finish_;
    } manager(w, finish);
    manager.setRememberPosition(false);
    manager.run();
  };
  auto typed = std::make_shared<std::string>();
  EndsProcedures end{*this};
  open(
      "Report", {}, [](Window& w) { w.button("Open", "Open"); }, openProgress);
  click(renderer->window("Report")->widget("Open"));
  ASSERT_NE(windowTitled("Progress"), nullptr);
  qt::WindowView* form = open("Job Form", {0, 0, 160, 80},
                              [typed](Window& w) { w.entry("Name", Binding::local(*typed), "@s20"); });
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(waitFor([&] { return renderer->area().activeSubWindow() == childOf(form); }));
  QApplication::setActiveWindow(&renderer->frame());
  QWidget* entry = form->widget("Name");
  entry->setFocus(Qt::MouseFocusReason);
  typeInto(entry, "Acme Lo");

  *finish = true;
  ASSERT_TRUE(waitFor([&] { return renderer->window("Progress") == nullptr; }));
  waitFor([] { return false; }, 300);  // let the area settle
  EXPECT_EQ(renderer->area().activeSubWindow(), childOf(form));
  EXPECT_EQ(renderer->area().subWindowList(QMdiArea::StackingOrder).back(), childOf(form));
  EXPECT_EQ(QApplication::focusWidget(), entry);
  EXPECT_EQ(qobject_cast<QLineEdit*>(entry)->text(), "Acme Lo");
  qt::WindowView* report = renderer->window("Report");
  ASSERT_NE(report, nullptr);
  EXPECT_TRUE(report->isEnabled()) << "the window that opened the closed one takes input again";
}

// The window whose child its program closed while it stood behind: the operator brings it
// in front and types into its entry; what is typed stays, and reaches its variable when
// the entry is left.
TEST_F(WindowShape, TextTypedIntoAWindowWhoseChildClosedBehindItStays) {
  auto finish = std::make_shared<std::atomic<bool>>(false);
  std::function<void(Window&, Control&)> openProgress = [finish](Window&, Control& c) {
    if (c.name != "Open") return;
    Window w("Progress", {0, 0, 120, 40});
    w.timer = 5;
    w.button("Stop", "Stop");
    struct Manager : WindowManager {
      Manager(Window& w, std::shared_ptr<std::atomic<bool>> finish)
          : WindowManager("ProgressProbe", w), finish_(std::move(finish)) {}
      int takeTimer() override {
        if (*finish_) closeWindow(ui::response::Completed);
        return Level::Benign;
      }
      std::shared_ptr<std::atomic<bool>> finish_;
    } manager(w, finish);
    manager.setRememberPosition(false);
    manager.run();
  };
  auto note = std::make_shared<std::string>();
  auto typed = std::make_shared<std::string>();
  EndsProcedures end{*this};
  open(
      "Report", {0, 0, 160, 80},
      [note](Window& w) {
        w.entry("Note", Binding::local(*note), "@s20");
        w.button("Open", "Open");
      },
      openProgress);
  click(renderer->window("Report")->widget("Open"));
  ASSERT_NE(windowTitled("Progress"), nullptr);
  qt::WindowView* form = open("Job Form", {0, 0, 160, 80},
                              [typed](Window& w) { w.entry("Name", Binding::local(*typed), "@s20"); });
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(waitFor([&] { return renderer->area().activeSubWindow() == childOf(form); }));
  QApplication::setActiveWindow(&renderer->frame());
  *finish = true;
  ASSERT_TRUE(waitFor([&] { return renderer->window("Progress") == nullptr; }));
  waitFor([] { return false; }, 300);

  qt::WindowView* report = renderer->window("Report");
  ASSERT_NE(report, nullptr);
  renderer->area().setActiveSubWindow(childOf(report));
  QWidget* entry = report->widget("Note");
  entry->setFocus(Qt::MouseFocusReason);
  typeInto(entry, "Urgent");
  waitFor([] { return false; }, 500);
  EXPECT_EQ(qobject_cast<QLineEdit*>(entry)->text(), "Urgent");
  EXPECT_EQ(QApplication::focusWidget(), entry);
}

// A click into a window behind, its press and release taken together: the window's
// procedure hears it came in front (and takes its rights and rows anew) before the
// click, so the click acts on the window as it stands in front.
TEST_F(WindowShape, AClickIntoAWindowBehindActsAfterItsProcedureHeardItCameInFront) {
  auto heard = std::make_shared<std::vector<std::string>>();
  auto mutex = std::make_shared<std::mutex>();
  auto behindWindow = [heard, mutex] {
    Window w("Behind", {0, 0, 120, 60});
    w.button("Go", "Go");
    struct Manager : WindowManager {
      Manager(Window& w, std::shared_ptr<std::vector<std::string>> heard, std::shared_ptr<std::mutex> mutex)
          : WindowManager("BehindWindow", w), heard_(std::move(heard)), mutex_(std::move(mutex)) {}
      int takeWindowEvent(const Event& e) override {
        if (e.kind == EventKind::GainFocus) {
          std::lock_guard lock(*mutex_);
          heard_->push_back("GainFocus");
        }
        return WindowManager::takeWindowEvent(e);
      }
      int takeAccepted(Control& c) override {
        {
          std::lock_guard lock(*mutex_);
          heard_->push_back(c.name);
        }
        return WindowManager::takeAccepted(c);
      }
      std::shared_ptr<std::vector<std::string>> heard_;
      std::shared_ptr<std::mutex> mutex_;
    } manager(w, heard, mutex);
    manager.setRememberPosition(false);
    manager.run();
  };
  EndsProcedures end{*this};
  run(behindWindow);
  qt::WindowView* behind = windowTitled("Behind");
  ASSERT_NE(behind, nullptr);
  qt::WindowView* front = open("Front", {0, 0, 120, 60}, [](Window& w) { w.button("Stay", "Stay"); });
  ASSERT_NE(front, nullptr);
  ASSERT_TRUE(waitFor([&] { return renderer->area().activeSubWindow() == childOf(front); }));
  // The press brings it in front; the release, already waiting, clicks.
  renderer->area().setActiveSubWindow(childOf(behind));
  click(behind->widget("Go"));
  ASSERT_TRUE(waitFor([&] {
    std::lock_guard lock(*mutex);
    return heard->size() >= 2;
  }));
  std::lock_guard lock(*mutex);
  EXPECT_EQ(*heard, (std::vector<std::string>{"GainFocus", "Go"}));
}
