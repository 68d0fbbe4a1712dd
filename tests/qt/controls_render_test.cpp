// Every kind of control as its widget: texts, values, states and colours from the
// window, and the operator's changes back into the window's variables.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <algorithm>
#include <memory>
#include <mutex>

#include "platform/qt/control_state.h"
#include "platform/qt/control_widgets.h"
#include "platform/ui/window_manager.h"
#include "tests/qt/qt_test_support.h"

using namespace vok;
using namespace vok::test;
using namespace vok::ui;

static auto* const controlsRenderTestApp = ::testing::AddGlobalTestEnvironment(new QtApplication);

namespace {

// What the procedure's variables held when its window closed.
struct Values {
  std::mutex mutex;
  std::string name, notes, tick, size, colour;
  int pressed = 0;
};

// A window with one control of every kind. "Hide" hides the group and disables the
// name; "Paint" colours the name; the timer moves the thermometer.
void ControlsWindow(Values& out) {
  std::string name = "Ann", notes = "first|second", tick = "Y", size = "M", colour = "Blue";
  Window w("Every Control", {0, 0, 260, 220});
  w.prompt("NamePrompt", "&Name:");
  Control& nameEntry = w.entry("Name", Binding::local(name), "@s20");
  nameEntry.tip = "Who you are";
  w.text("Notes", Binding::local(notes));
  w.check("Tick", "&Tick me", Binding::local(tick));
  Control& option = w.option("Size", "Size", Binding::local(size));
  w.radio(option, "Small", "&Small", "S");
  w.radio(option, "Medium", "&Medium", "M");
  w.prompt("ColourPrompt", "Colour:");
  w.dropList("Colour", Binding::local(colour), {"Red", "Green", "Blue"});
  Control& sheet = w.sheet("Sheet");
  Control& first = w.tab(sheet, "FirstTab", "&First");
  Control& second = w.tab(sheet, "SecondTab", "&Second");
  w.string("OnFirst", "On the first tab").parent = first.id;
  Control& group = w.group("Group", "A group");
  w.string("InGroup", "Inside the group").parent = group.id;
  w.displayString("Shown", Binding::local(name), "@s20");  // the variable's text, not editable
  w.image("Picture", "/nonexistent/logo.png");
  Control& bar = w.progress("Bar");
  bar.value = "40";
  Control& readOnly = w.entry("Fixed", Binding(), "");
  readOnly.value = "cannot change";
  readOnly.readOnly = true;
  Control& hide = w.button("Hide", "&Hide");
  Control& paint = w.button("Paint", "&Paint");
  Control& ok = w.button("OK", "&OK");
  ok.isDefault = true;
  (void)second;
  struct Manager : WindowManager {
    Manager(Window& w, Control& hide, Control& paint, Control& group, Control& name, Values& out)
        : WindowManager("ControlsWindow", w),
          hide_(hide),
          paint_(paint),
          group_(group),
          name_(name),
          out_(out) {}
    int takeAccepted(Control& c) override {
      if (c.id == hide_.id) {
        window().hide(group_);
        window().disable(name_, "The name is fixed once the group is hidden.");
        std::lock_guard lock(out_.mutex);
        ++out_.pressed;
      } else if (c.id == paint_.id) {
        name_.fontColor = rgb(255, 0, 0);
        name_.background = rgb(255, 255, 0);
      }
      return WindowManager::takeAccepted(c);
    }
    Control &hide_, &paint_, &group_, &name_;
    Values& out_;
  } manager(w, hide, paint, group, nameEntry, out);
  manager.setOkControl(&ok);
  manager.setRememberPosition(false);
  manager.run();
  std::lock_guard lock(out.mutex);
  out.name = name;
  out.notes = notes;
  out.tick = tick;
  out.size = size;
  out.colour = colour;
}

}  // namespace

class Controls : public RendererTest {};

TEST_F(Controls, EveryKindShowsAsItsWidgetAndSendsItsChanges) {
  Values values;
  EndsProcedures end{*this};
  run([&] { ControlsWindow(values); });
  qt::WindowView* v = windowTitled("Every Control");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->declaredSize(), QSize(520, 440));

  auto* prompt = qobject_cast<QLabel*>(v->widget("NamePrompt"));
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->buddy(), v->widget("Name"));
  EXPECT_EQ(qobject_cast<QLineEdit*>(v->widget("Name"))->text(), "Ann");
  EXPECT_EQ(qobject_cast<QPlainTextEdit*>(v->widget("Notes"))->toPlainText(), "first|second");
  auto* tick = qobject_cast<QCheckBox*>(v->widget("Tick"));
  ASSERT_NE(tick, nullptr);
  EXPECT_TRUE(tick->isChecked());
  EXPECT_EQ(tick->text(), "&Tick me");
  EXPECT_EQ(qobject_cast<QGroupBox*>(v->widget("Size"))->title(), "Size");
  EXPECT_TRUE(qobject_cast<QRadioButton*>(v->widget("Medium"))->isChecked());
  EXPECT_FALSE(qobject_cast<QRadioButton*>(v->widget("Small"))->isChecked());
  auto* colour = qobject_cast<QComboBox*>(v->widget("Colour"));
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->count(), 3);
  EXPECT_EQ(colour->currentText(), "Blue");
  auto* sheet = qobject_cast<QTabWidget*>(v->widget("Sheet"));
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->count(), 2);
  EXPECT_EQ(sheet->tabText(1), "&Second");
  EXPECT_TRUE(v->widget("FirstTab")->isAncestorOf(v->widget("OnFirst")));
  EXPECT_TRUE(v->widget("Group")->isAncestorOf(v->widget("InGroup")));
  EXPECT_EQ(qobject_cast<QLabel*>(v->widget("Shown"))->text(), "Ann");
  EXPECT_EQ(qobject_cast<QLabel*>(v->widget("Picture"))->text(), "/nonexistent/logo.png");
  EXPECT_EQ(qobject_cast<QProgressBar*>(v->widget("Bar"))->value(), 40);
  EXPECT_TRUE(qobject_cast<QLineEdit*>(v->widget("Fixed"))->isReadOnly());
  EXPECT_TRUE(qobject_cast<QPushButton*>(v->widget("OK"))->isDefault());
  EXPECT_EQ(renderer->frame().focusWidget(), v->widget("Name"));  // the first field
  EXPECT_EQ(v->widget("Name")->toolTip(), "Who you are");

  // States the logic sets show after the event that set them.
  click(v->widget("Hide"));
  ASSERT_TRUE(waitFor([&] { return v->widget("Group")->isHidden(); }));
  EXPECT_FALSE(v->widget("Name")->isEnabled());
  // A disabled control says why in its tool tip, after its own tip.
  EXPECT_EQ(v->widget("Name")->toolTip(), "Who you are\nThe name is fixed once the group is hidden.");
  click(v->widget("Paint"));
  ASSERT_TRUE(
      waitFor([&] { return v->widget("Name")->palette().color(QPalette::Text) == QColor(255, 0, 0); }));
  EXPECT_EQ(v->widget("Name")->palette().color(QPalette::Base), QColor(255, 255, 0));

  // The operator's changes reach the variables.
  click(tick);
  click(v->widget("Small"));
  colour->setCurrentIndex(0);
  emit colour->activated(0);
  auto* notes = qobject_cast<QPlainTextEdit*>(v->widget("Notes"));
  notes->setPlainText("rewritten");
  notes->document()->setModified(true);
  key(v->widget("Small"), Qt::Key_Return);  // Enter presses the default button
  ASSERT_TRUE(waitFor([&] { return procedures.back()->done->load(); }));
  std::lock_guard lock(values.mutex);
  EXPECT_EQ(values.pressed, 1);
  EXPECT_EQ(values.name, "Ann");
  EXPECT_EQ(values.tick, "");
  EXPECT_EQ(values.size, "S");
  EXPECT_EQ(values.colour, "Red");
  EXPECT_EQ(values.notes, "rewritten");
}

// An entry is wide enough for its picture's whole text, a date included.
TEST(EntryWidth, FitsThePicturesText) {
  ui::ControlSnapshot c;
  c.id = 1;
  c.kind = ControlKind::Entry;
  c.picture = "@d6";
  std::unique_ptr<QWidget> w(qt::makeControlWidget(c));
  auto* edit = qobject_cast<QLineEdit*>(w.get());
  ASSERT_NE(edit, nullptr);
  edit->setText("13/12/2026");
  edit->resize(edit->minimumSizeHint().expandedTo(edit->minimumSize()));
  EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance("13/12/2026") + 8);
}

// The tool tip of a control: its tip, and while it is disabled for a reason, the reason;
// an enabled control never shows a reason left from before.
TEST(DisabledTip, ShowsTheReasonOnlyWhileDisabled) {
  struct Case {
    const char* tip;
    bool disabled;
    const char* why;
    const char* shows;
  } cases[] = {
      {"", false, "", ""},
      {"Save the job", false, "", "Save the job"},
      {"", true, "The job has been billed.", "The job has been billed."},
      {"Save the job", true, "The job has been billed.", "Save the job\nThe job has been billed."},
      {"Save the job", true, "", "Save the job"},
      {"Save the job", false, "The job has been billed.", "Save the job"},
  };
  for (const Case& c : cases) {
    ui::ControlSnapshot s;
    s.kind = ControlKind::Button;
    s.tip = c.tip;
    s.disabled = c.disabled;
    s.disabledWhy = c.why;
    EXPECT_EQ(qt::toolTipOf(s).toStdString(), c.shows) << c.tip << " / " << c.why;
  }
}

// Text an entry refuses keeps the cursor. Tabbing out of it moves Qt's focus on before
// the runtime reads the text; that move, queued behind it, reaches no other entry, and
// the next key still goes to the refused one.
TEST_F(Controls, ARefusedEntryKeepsTheFocusItWasTabbedOutOf) {
  std::mutex mutex;
  std::vector<std::string> reached;  // where the runtime saw the focus go, then the key
  std::int16_t items = 5;
  std::string weight = "12";
  EndsProcedures end{*this};
  run([&] {
    Window w("Parcels", {0, 0, 200, 100});
    w.prompt("ItemsPrompt", "Items/Parcels");
    w.entry("Items", Binding::local(items), "@n4b");
    w.prompt("WeightPrompt", "Weight");
    w.entry("Weight", Binding::local(weight), "@s10");
    struct Manager : WindowManager {
      Manager(Window& w, std::mutex& m, std::vector<std::string>& r)
          : WindowManager("Parcels", w), mutex(m), reached(r) {}
      int takeSelected(Control& c) override {
        std::lock_guard lock(mutex);
        reached.push_back(c.name);
        return WindowManager::takeSelected(c);
      }
      int takeAlertKey(Key k, Control* focus) override {
        std::lock_guard lock(mutex);
        reached.push_back("key in " + window().control(window().focus).name);
        return WindowManager::takeAlertKey(k, focus);
      }
      std::mutex& mutex;
      std::vector<std::string>& reached;
    } manager(w, mutex, reached);
    manager.setRememberPosition(false);
    manager.run();
  });
  qt::WindowView* v = windowTitled("Parcels");
  ASSERT_NE(v, nullptr);
  QWidget* itemsEntry = v->widget("Items");
  itemsEntry->setFocus(Qt::TabFocusReason);
  typeInto(itemsEntry, "1,5");
  key(itemsEntry, Qt::Key_Tab);
  QMessageBox* box = nullptr;
  ASSERT_TRUE(waitFor([&] { return (box = renderer->messageBox()) != nullptr; }));
  EXPECT_EQ(box->text(), "Items/Parcels must be a whole number from 0 to 9999.");
  click(box->button(QMessageBox::Ok));
  ASSERT_TRUE(waitFor([&] { return v->focusWidget() == itemsEntry; }));
  key(itemsEntry, Qt::Key_F2);
  ASSERT_TRUE(waitFor([&] {
    std::lock_guard lock(mutex);
    return !reached.empty() && reached.back().starts_with("key");
  }));
  std::lock_guard lock(mutex);
  EXPECT_EQ(std::count(reached.begin(), reached.end(), "Weight"), 0) << ::testing::PrintToString(reached);
  EXPECT_EQ(reached.back(), "key in Items");
  EXPECT_EQ(v->focusWidget(), itemsEntry);
  EXPECT_EQ(qobject_cast<QLineEdit*>(itemsEntry)->text(), "1,5");
  // Only where the key goes is drawn as focused: the entry the tab reached shows no selection.
  auto* weightEntry = qobject_cast<QLineEdit*>(v->widget("Weight"));
  EXPECT_FALSE(weightEntry->hasFocus());
  EXPECT_EQ(weightEntry->selectedText(), "");
}
