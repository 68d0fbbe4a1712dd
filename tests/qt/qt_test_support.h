#pragma once
// What the renderer tests share: one QApplication for the program, a renderer per
// test installed for new procedure threads, waiting while the GUI thread works, and
// operator actions through Qt's test module (or the widgets' own methods without it).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/qt/list_table.h"
#include "platform/qt/qt_renderer.h"
#include "platform/ui/procedure_thread.h"
#ifdef VOK_HAVE_QTEST
#include <QTest>
#endif

namespace vok::test {

// Made first: every widget needs it.
class QtApplication : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "vok_qt_test";
    static char* argv[] = {name, nullptr};
    // One application per process, however many test files of the program register it.
    if (!QApplication::instance()) app_ = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QApplication> app_;
};

// Lets the GUI thread work until `done` holds or `ms` pass; returns `done()`. The limit is
// generous because a login hashes its password, slow under the sanitizers on a busy machine.
inline bool waitFor(const std::function<bool()>& done, int ms = 30000) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  QCoreApplication::processEvents();
  return true;
}

// A procedure on its own thread, with a flag that says it returned.
struct Procedure {
  explicit Procedure(std::function<void()> body)
      : done(std::make_shared<std::atomic<bool>>(false)),
        thread(ui::start([body = std::move(body), flag = done] {
          body();
          *flag = true;
        })) {}
  std::shared_ptr<std::atomic<bool>> done;
  ui::ProcedureThread thread;
};

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    renderer = std::make_unique<qt::QtRenderer>();
    renderer->install();
    renderer->frame().show();
  }
  void TearDown() override {
    endProcedures();
    renderer.reset();
  }
  // Ends every window still open and waits for the procedures to return.
  void endProcedures() {
    renderer->endAll();
    for (auto& p : procedures) {
      EXPECT_TRUE(waitFor([&] { return p->done->load(); })) << "a procedure did not end";
      p->thread.join();
    }
    procedures.clear();
  }
  // Declared after the variables a test's procedures write into: however the test
  // ends, the procedures end before those variables go.
  struct EndsProcedures {
    RendererTest& test;
    ~EndsProcedures() { test.endProcedures(); }
  };
  Procedure& run(std::function<void()> body) {
    procedures.push_back(std::make_unique<Procedure>(std::move(body)));
    return *procedures.back();
  }
  // The open window with `title`, once it shows.
  qt::WindowView* windowTitled(const std::string& title) {
    qt::WindowView* v = nullptr;
    waitFor([&] { return (v = renderer->window(title)) != nullptr; });
    return v;
  }
  static QMdiSubWindow* childOf(qt::WindowView* v) { return qobject_cast<QMdiSubWindow*>(v->parentWidget()); }

  std::unique_ptr<qt::QtRenderer> renderer;
  std::vector<std::unique_ptr<Procedure>> procedures;
};

// Operator actions.
inline void click(QWidget* w) {
  ASSERT_NE(w, nullptr);
#ifdef VOK_HAVE_QTEST
  // Tick boxes and radios take clicks on their mark and text, at their left.
  if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
  else
    QTest::mouseClick(w, Qt::LeftButton);
#else
  qobject_cast<QAbstractButton*>(w)->click();
#endif
}

// Types `text` over what an entry shows (the runtime sees it with the next event).
inline void typeInto(QWidget* w, const QString& text) {
  auto* edit = qobject_cast<QLineEdit*>(w);
  ASSERT_NE(edit, nullptr);
  edit->selectAll();
#ifdef VOK_HAVE_QTEST
  QTest::keyClicks(edit, text);
#else
  edit->insert(text);
  edit->setModified(true);
#endif
}

inline void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
#ifdef VOK_HAVE_QTEST
  QTest::keyClick(w, k, mods);
#else
  QKeyEvent press(QEvent::KeyPress, k, mods);
  QApplication::sendEvent(w, &press);
#endif
}

inline void clickRow(qt::ListTable* table, int row, bool twice = false) {
  ASSERT_NE(table, nullptr);
  QPoint at = table->visualRect(table->model()->index(row, 0)).center();
#ifdef VOK_HAVE_QTEST
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
  if (twice) {  // the second press of a double click arrives as a double-click event
    QTest::mousePress(table->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
  }
#else
  table->setCurrentIndex(table->model()->index(row, 0));
  if (twice) emit table->doubleClicked(table->model()->index(row, 0));
#endif
}

// The list's rows as the table view shows them, cells joined by '|'.
inline std::vector<std::string> shownRows(qt::ListTable* table) {
  std::vector<std::string> out;
  auto* m = table->model();
  for (int r = 0; r < m->rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < m->columnCount(); ++c) cells << m->index(r, c).data().toString();
    out.push_back(cells.join(QLatin1Char('|')).toStdString());
  }
  return out;
}

}  // namespace vok::test
