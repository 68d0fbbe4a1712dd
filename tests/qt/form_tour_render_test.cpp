// The desktop's windows as a clerk sees them on a 1280 x 800 screen: the program runs
// on the demonstration company, offscreen; every item of the frame's menus is chosen
// in turn, and each window one opens (and the record form a list opens on its first
// row) must fit the screen without scroll bars, give every entry a prompt at its left or
// a tip, keep its controls apart and cut no text short: not as it opens, nor with every
// value field holding the longest value of its picture (a field narrower than its value
// shows the value whole in its tip); every page of its tabs is looked at so. A picture of
// each goes to the tour folder (the build's "tour", or VOK_TOUR_DIR), which CI keeps.
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <set>
#include <thread>

#include "desktop/demo/demo_company.h"
#include "desktop/startup/desktop_program.h"
#include "platform/qt/report/report_preview.h"
#include "platform/qt/text_fit.h"
#include "platform/report/output_hooks.h"
#include "platform/ui/procedure_registry.h"
#include "tests/desktop/frame_support.h"
#include "tests/qt/qt_test_support.h"

using namespace vok;

static auto* const formTourRenderTestApp = ::testing::AddGlobalTestEnvironment(new test::QtApplication);
static auto* const formTourRenderTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("qt_tour"));

namespace {

using K = ui::ControlKind;

// Items the tour leaves alone: they end or lock the program, or change who is logged in.
const std::set<std::string> kTourSkips = {"Exit", "Button:Exit", "CloseApp", "ds_LockScreen", "Log Out"};

QString tourFolder() {
  if (const char* dir = std::getenv("VOK_TOUR_DIR"); dir && *dir) return QString::fromUtf8(dir);
  return QStringLiteral(VOK_TOUR_FOLDER);
}

// The visible widget of a control in the view's coordinates (empty when hidden).
QRect placeOf(qt::WindowView* v, QWidget* w) {
  if (!w || !w->isVisibleTo(v) || !v->isAncestorOf(w)) return {};
  return QRect(w->mapTo(v, QPoint(0, 0)), w->size());
}

// Entries and the values a window shows; a window's message line reads on its own.
bool isEntryLike(const ui::ControlSnapshot& c) {
  return c.kind == K::Entry || c.kind == K::Text || c.kind == K::DropList ||
         (c.kind == K::String && c.text.empty() && !c.picture.empty() && !c.message);
}

// An entry, text box or drop list the clerk can change.
bool typable(const ui::ControlSnapshot& c) {
  return (c.kind == K::Entry || c.kind == K::Text || c.kind == K::DropList) && !c.readOnly;
}

// The group box or tab page holding a widget: the rows of one holder are compared.
QWidget* holderOf(QWidget* w) {
  for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (qobject_cast<QGroupBox*>(p) || dynamic_cast<qt::WindowView*>(p) ||
        (p->parentWidget() && p->parentWidget()->parentWidget() &&
         qobject_cast<QTabWidget*>(p->parentWidget()->parentWidget())))
      return p;
  return nullptr;
}

struct Shown {
  const ui::ControlSnapshot* control;
  QWidget* widget;
  QRect at;
};

// What is wrong with how a window stands in the area: each fault a line.
std::vector<std::string> faultsOf(qt::QtRenderer& renderer, qt::WindowView* v) {
  std::vector<std::string> faults;
  auto* child = qobject_cast<QMdiSubWindow*>(v->parentWidget());
  const QRect room(QPoint(0, 0), renderer.area().viewport()->size());
  if (child && !room.contains(child->geometry()))
    faults.push_back("does not fit the screen: " + std::to_string(child->width()) + "x" +
                     std::to_string(child->height()) + " at " + std::to_string(child->x()) + "," +
                     std::to_string(child->y()));
  if (renderer.area().horizontalScrollBar()->isVisible() || renderer.area().verticalScrollBar()->isVisible())
    faults.push_back("the area shows scroll bars");
  // A caption the forms build from the record names it in words, never by its table's
  // name ("Changing a RATES Record"); the titles a form declares stand as given.
  static const QRegularExpression tableName(QStringLiteral("\\ban? [A-Z][A-Z0-9_]{2,} Record\\b"));
  if (child && tableName.match(child->windowTitle()).hasMatch())
    faults.push_back("its title \"" + child->windowTitle().toStdString() + "\" names a table");
  const QSize least = v->minimumSizeHint();
  if (least.width() > v->width() + 1 || least.height() > v->height() + 1)
    faults.push_back("its contents need " + std::to_string(least.width()) + "x" +
                     std::to_string(least.height()) + " but have " + std::to_string(v->width()) + "x" +
                     std::to_string(v->height()));

  std::vector<Shown> shown;
  for (const auto& c : v->snapshot().controls) {
    QWidget* w = v->widget(c.id);
    const QRect at = placeOf(v, w);
    if (at.isEmpty() || c.toolbar) continue;
    shown.push_back({&c, w, at});
  }
  // Prompts: a label at the field's left in its row, or the field continues the lines
  // under a field that has one, or it opens a titled group that gives no prompts.
  auto rowOverlap = [](const QRect& a, const QRect& b) {
    return std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) >=
           std::min(a.height(), b.height()) / 2;
  };
  std::function<bool(const Shown&, int)> prompted = [&](const Shown& f, int depth) -> bool {
    if (depth > 12) return false;
    QWidget* holder = holderOf(f.widget);
    const Shown* left = nullptr;
    for (const Shown& o : shown)
      if (&o != &f && holderOf(o.widget) == holder && o.at.right() <= f.at.left() + 2 &&
          rowOverlap(o.at, f.at) && o.control->kind != K::Group && o.control->kind != K::Sheet &&
          o.control->kind != K::Tab && (!left || o.at.right() > left->at.right()))
        left = &o;
    if (left) {
      if (left->control->kind == K::Prompt && left->control->text.empty()) return prompted(*left, depth + 1);
      if (left->control->kind == K::Prompt ||
          (left->control->kind == K::String && !left->control->text.empty()))
        return true;
      if (isEntryLike(*left->control) || left->control->kind == K::Button) return prompted(*left, depth + 1);
    }
    for (const Shown& o : shown)
      if (&o != &f && holderOf(o.widget) == holder && isEntryLike(*o.control) &&
          std::abs(o.at.left() - f.at.left()) <= 3 && o.at.bottom() < f.at.top() &&
          f.at.top() - o.at.bottom() <= 14)
        return prompted(o, depth + 1);
    if (auto* group = qobject_cast<QGroupBox*>(holder); group && !group->title().isEmpty()) {
      for (const Shown& o : shown)
        if (holderOf(o.widget) == holder && o.control->kind == K::Prompt && o.at.top() < f.at.top())
          return false;
      return true;
    }
    return false;
  };
  // An entry the clerk types into says what it holds itself: a prompt straight at its left
  // (not a unit such as "hours" after another field), its tip, or the title of a group or
  // tab that holds it alone.
  auto caption = [&](const Shown& o) {
    if (o.control->kind == K::Prompt) return !o.control->text.empty();
    if (o.control->kind != K::String || o.control->text.empty()) return false;
    for (const Shown& before : shown)
      if (&before != &o && holderOf(before.widget) == holderOf(o.widget) && isEntryLike(*before.control) &&
          before.at.right() <= o.at.left() + 2 && o.at.left() - before.at.right() <= 12 &&
          rowOverlap(before.at, o.at))
        return false;
    return true;
  };
  auto saysWhatItHolds = [&](const Shown& f) {
    if (!f.control->tip.empty()) return true;
    QWidget* holder = holderOf(f.widget);
    const Shown* left = nullptr;
    for (const Shown& o : shown)
      if (&o != &f && holderOf(o.widget) == holder && o.at.right() <= f.at.left() + 2 &&
          rowOverlap(o.at, f.at) && o.control->kind != K::Group && o.control->kind != K::Sheet &&
          o.control->kind != K::Tab && (!left || o.at.right() > left->at.right()))
        left = &o;
    if (left) return caption(*left);
    const bool titled =
        (qobject_cast<QGroupBox*>(holder) && !qobject_cast<QGroupBox*>(holder)->title().isEmpty()) ||
        (holder && !dynamic_cast<qt::WindowView*>(holder) && !qobject_cast<QGroupBox*>(holder));
    if (!titled) return false;
    for (const Shown& o : shown)
      if (&o != &f && holderOf(o.widget) == holder &&
          (isEntryLike(*o.control) || o.control->kind == K::Prompt))
        return false;
    return true;
  };
  for (const Shown& f : shown) {
    if (!isEntryLike(*f.control)) continue;
    if (typable(*f.control) ? !saysWhatItHolds(f) : !prompted(f, 0))
      faults.push_back("no prompt or tip for " + f.control->name);
  }
  // Controls apart: no two leaves of the window cover each other.
  for (std::size_t i = 0; i < shown.size(); ++i)
    for (std::size_t j = i + 1; j < shown.size(); ++j) {
      const Shown& a = shown[i];
      const Shown& b = shown[j];
      auto holds = [](K k) { return k == K::Group || k == K::Sheet || k == K::Tab || k == K::Option; };
      if (holds(a.control->kind) || holds(b.control->kind)) continue;
      const QRect both = a.at.intersected(b.at);
      if (both.width() > 2 && both.height() > 2)
        faults.push_back(a.control->name + " overlaps " + b.control->name);
    }
  return faults;
}

// The characters a picture holds ("@s30" 30, "@n-13.2" 13), 0 when it does not say.
int pictureChars(const std::string& picture) {
  static const QRegularExpression digits(QStringLiteral("^@[A-Za-z]+[-_]?(\\d+)"));
  const QRegularExpressionMatch m = digits.match(QString::fromStdString(picture));
  return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The longest value a picture shows: a text of ordinary words, or all its digits.
QString longestValue(const std::string& picture) {
  const int chars = pictureChars(picture);
  if (chars <= 0 || picture.size() < 2) return {};
  const char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(picture[1])));
  if (kind == 'n') return QString(chars, QLatin1Char('8'));
  if (kind != 's') return {};
  QString text;
  while (text.size() < chars) text += QStringLiteral("Harbour City Couriers Pty Ltd, 12 Wharf Road ");
  return text.left(chars);
}

QString withoutMarks(QString text) { return text.remove(QRegularExpression(QStringLiteral("&(?!&)"))); }

// A value field cut short must show its whole value in its tip.
std::string cutValue(QWidget* w) {
  if (!qt::textCut(w)) return {};
  const QString text = qt::shownText(w);
  if (w->property("vokWholeValueTip").toBool() && qt::tipNow(w).contains(text)) return {};
  return "\"" + text.toStdString() + "\" is cut and not in its tip";
}

// Texts the window cuts short: captions, buttons, headings and values shown without a
// tip that holds them whole, and list cells whose value overflows its picture ("####").
std::vector<std::string> clippedIn(qt::WindowView* v) {
  std::vector<std::string> faults;
  for (const auto& c : v->snapshot().controls) {
    QWidget* w = v->widget(c.id);
    if (placeOf(v, w).isEmpty() || c.toolbar) continue;
    const QFontMetrics fm = w->fontMetrics();
    std::string fault;
    if (auto* l = qobject_cast<QLabel*>(w)) {
      if (c.kind == K::String && c.text.empty())
        fault = qt::textCut(l) ? "shows \"" + l->text().toStdString() + "\" cut short" : "";
      else if (qt::textCut(l))
        fault = "\"" + withoutMarks(l->text()).toStdString() + "\" is cut short";
    } else if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) {
      fault = cutValue(w);
    } else if (auto* b = qobject_cast<QPushButton*>(w)) {
      const QString text = withoutMarks(b->text());
      if (!text.isEmpty() && fm.horizontalAdvance(text) + 6 > b->width())
        fault = "button \"" + text.toStdString() + "\" is cut short";
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {  // tick boxes and radios
      if (!b->text().isEmpty() && b->sizeHint().width() > b->width() + 1)
        fault = "\"" + withoutMarks(b->text()).toStdString() + "\" is cut short";
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
      if (!g->title().isEmpty() && fm.horizontalAdvance(withoutMarks(g->title())) + 12 > g->width())
        fault = "group title \"" + g->title().toStdString() + "\" is cut short";
    } else if (auto* list = dynamic_cast<qt::ListTable*>(w)) {
      QHeaderView* header = list->horizontalHeader();
      const QFontMetrics hm = header->fontMetrics();
      for (int col = 0; col < list->model()->columnCount(); ++col) {
        const QString heading = list->model()->headerData(col, Qt::Horizontal).toString().trimmed();
        if (header->isSectionHidden(col) || heading.isEmpty()) continue;
        if (hm.horizontalAdvance(heading) + 8 > header->sectionSize(col))
          faults.push_back(c.name + ": heading \"" + heading.toStdString() + "\" is cut short");
        // A heading of one letter ("S", "I") says what it stands for in its tip.
        static const QRegularExpression letter(QStringLiteral("^[A-Za-z]$"));
        QString tip = list->model()->headerData(col, Qt::Horizontal, Qt::ToolTipRole).toString();
        if (letter.match(heading).hasMatch() &&
            tip.remove(QStringLiteral("Click to sort")).trimmed().isEmpty())
          faults.push_back(c.name + ": heading \"" + heading.toStdString() +
                           "\" has no tip saying what it is");
        // Its one-letter codes say what they mean in the cell's tip ("A: Moved to accounts").
        for (int row = 0; letter.match(heading).hasMatch() && row < std::min(list->model()->rowCount(), 60);
             ++row) {
          const QModelIndex cell = list->model()->index(row, col);
          const QString code = cell.data().toString().trimmed();
          if (letter.match(code).hasMatch() && !cell.data(Qt::ToolTipRole).toString().startsWith(code + ": "))
            faults.push_back(c.name + ": \"" + heading.toStdString() + "\" shows " + code.toStdString() +
                             " without its meaning");
        }
        for (int row = 0; row < std::min(list->model()->rowCount(), 60); ++row) {
          const QString cell = list->model()->index(row, col).data().toString();
          if (cell.contains(QStringLiteral("##")))
            faults.push_back(c.name + ": \"" + heading.toStdString() + "\" shows " + cell.toStdString());
        }
      }
    }
    if (!fault.empty()) faults.push_back(c.name + ": " + fault);
  }
  return faults;
}

// The same with every value field holding the longest value its picture allows; the
// fields get their own texts back after.
std::vector<std::string> clippedAtLongest(qt::WindowView* v) {
  std::vector<std::string> faults;
  for (const auto& c : v->snapshot().controls) {
    QWidget* w = v->widget(c.id);
    if (placeOf(v, w).isEmpty() || c.toolbar || c.password) continue;
    const bool value = c.kind == K::Entry || (c.kind == K::String && c.text.empty());
    const QString longest = value ? longestValue(c.picture) : QString();
    if (longest.isEmpty()) continue;
    const QSignalBlocker quiet(w);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      const QString was = e->text();
      e->setText(longest);
      e->setCursorPosition(0);
      if (const std::string fault = cutValue(e); !fault.empty())
        faults.push_back(c.name + " at its longest: " + fault);
      e->setText(was);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
      const QString was = l->text();
      l->setText(longest);
      if (const std::string fault = cutValue(l); !fault.empty())
        faults.push_back(c.name + " at its longest: " + fault);
      l->setText(was);
    }
  }
  return faults;
}

class FormTour : public test::FrameTest {
 protected:
  void SetUp() override {
    test::FrameTest::SetUp();
    const demo::DemoLoad load = demo::loadDemonstrationCompany();
    ASSERT_TRUE(load.outcome == demo::DemoLoad::Outcome::Loaded ||
                load.outcome == demo::DemoLoad::Outcome::AlreadySetUp)
        << load.problem;
    QDir().mkpath(tourFolder());
  }
  void startProgram() {
    renderer.frame().resize(1280, 800);
    renderer.frame().show();
    program_ = std::thread([this] {
      code = desktop::runDesktop({"voksql"}, [this] { return renderer.makeSource(); });
      ended = true;
    });
  }
  void TearDown() override {
    if (program_.joinable()) {
      renderer.endAll();
      test::waitFor([this] { return ended.load(); });
      program_.join();
    }
    test::FrameTest::TearDown();
  }
  void logIn() {
    qt::WindowView* login = nullptr;
    ASSERT_TRUE(test::waitFor([&] { return (login = renderer.window("Login")) != nullptr; }));
    ASSERT_TRUE(test::waitFor([&] { return renderer.frameWindow() != nullptr; }));
    test::typeInto(login->widget("Login"), "admin");
    test::typeInto(login->widget("Password"), test::kAdminPass);
    test::click(login->widget("OK"));
    ASSERT_TRUE(test::waitFor([&] {
      return !renderer.window("Login") && renderer.frame().windowTitle().contains("(admin)") &&
             renderer.frame().menuBar()->isEnabled();
    }));
  }
  // Answers a question the way that changes nothing: No, else Cancel, else its Escape.
  void answerQuestions() {
    if (QMessageBox* box = renderer.messageBox()) {
      for (QAbstractButton* b : box->buttons())
        if (box->buttonRole(b) == QMessageBox::NoRole) {
          b->click();
          return;
        }
      box->reject();
    }
    if (QFileDialog* dialog = renderer.fileDialog()) dialog->reject();
  }
  std::vector<qt::WindowView*> childWindows() {
    std::vector<qt::WindowView*> out;
    for (qt::WindowView* v : renderer.windows())
      if (v != renderer.frameWindow()) out.push_back(v);
    return out;
  }
  // Closes every child window, newest first, answering what they ask.
  bool closeAll() {
    int tries = 0;
    return test::waitFor(
        [&] {
          answerQuestions();
          auto open = childWindows();
          if (open.empty()) return true;
          // The window's close box; a window that stays asks for its own Cancel or Close.
          if (auto* child = qobject_cast<QMdiSubWindow*>(open.back()->parentWidget());
              child && ++tries % 20 == 1)
            child->close();
          else if (tries % 20 == 10)
            for (const char* name : {"Cancel", "Close", "Exit", "OK"})
              if (QWidget* b = open.back()->widget(name); b && b->isVisible() && b->isEnabled()) {
                test::click(b);
                break;
              }
          return false;
        },
        8000);
  }
  // Looks at the newest window and keeps its picture; the faults go into `faults`. Then
  // each further page of its tabs in turn (tabs within a page too), each with its picture;
  // a fault seen on an earlier page is not told again.
  void look(qt::WindowView* v, const std::string& label, std::vector<std::string>& faults) {
    std::set<std::string> told;
    lookAtPage(v, label, label, faults, told);
    lookAtTabsIn(v, v, label, faults, told);
  }
  void lookAtTabsIn(qt::WindowView* v, QWidget* within, const std::string& label,
                    std::vector<std::string>& faults, std::set<std::string>& told) {
    for (QTabWidget* tabs : within->findChildren<QTabWidget*>()) {
      // Tabs inside a page of another tab widget are looked at with that page.
      QWidget* up = tabs->parentWidget();
      while (up && up != within && !qobject_cast<QTabWidget*>(up)) up = up->parentWidget();
      if (up != within || !tabs->isVisibleTo(v)) continue;
      const int first = tabs->currentIndex();
      for (int page = 0; page < tabs->count(); ++page) {
        if (!tabs->isTabEnabled(page) || !tabs->isTabVisible(page)) continue;
        tabs->setCurrentIndex(page);
        const std::string where = label + "-" + withoutMarks(tabs->tabText(page)).toStdString();
        if (page != first) lookAtPage(v, where, label, faults, told);
        lookAtTabsIn(v, tabs->widget(page), where, faults, told);
      }
      tabs->setCurrentIndex(first);
    }
  }
  void lookAtPage(qt::WindowView* v, const std::string& picture, const std::string& label,
                  std::vector<std::string>& faults, std::set<std::string>& told) {
    test::waitFor([] { return false; }, 300);  // let the window settle
    QString file = QString::fromStdString(picture);
    file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]+")), QStringLiteral("-"));
    renderer.frame().grab().save(tourFolder() + "/" + file + ".png");
    std::vector<std::string> found = faultsOf(renderer, v);
    for (auto* more : {&clippedIn, &clippedAtLongest})
      for (std::string& fault : more(v)) found.push_back(std::move(fault));
    for (const std::string& fault : found) {
      const std::string line = label + " (\"" + v->snapshot().title + "\"): " + fault;
      if (!told.insert(line).second) continue;
      faults.push_back(line);
      ADD_FAILURE() << line << (picture != label ? " [page " + picture + "]" : std::string());
    }
  }

  qt::QtRenderer renderer;
  std::atomic<bool> ended{false};
  int code = -1;

 private:
  std::thread program_;
};

TEST_F(FormTour, EveryWindowOfTheMenusFitsTheScreenWithPromptsAndNoOverlapsOrCutTexts) {
  startProgram();
  logIn();
  qt::WindowView* frame = renderer.frameWindow();
  ASSERT_NE(frame, nullptr);
  std::vector<ui::MenuItem> items;
  std::set<std::string> seen;
  for (const ui::MenuItem& item : frame->snapshot().menu)
    if (item.kind == ui::MenuKind::Item && !item.procedure.empty() && !item.hidden && !item.disabled &&
        item.runOn == ui::RunOn::NewThread && !kTourSkips.count(item.name) &&
        seen.insert(item.procedure).second)
      items.push_back(item);
  ASSERT_GT(items.size(), 20u);
  // The tour looks at every item of the menus; VOK_TOUR_ONLY="BROWSECUSTFILE,..." picks some.
  if (const char* only = std::getenv("VOK_TOUR_ONLY"); only && *only) {
    const QStringList names = QString::fromUtf8(only).split(QLatin1Char(','));
    std::erase_if(
        items, [&](const ui::MenuItem& i) { return !names.contains(QString::fromStdString(i.procedure)); });
  }

  std::vector<std::string> faults;
  int windowsSeen = 0;
  for (const ui::MenuItem& item : items) {
    QAction* action = renderer.menus().action(item.name);
    if (!action || !action->isEnabled()) continue;
    action->trigger();
    qt::WindowView* v = nullptr;
    test::waitFor(
        [&] {
          answerQuestions();
          auto open = childWindows();
          v = open.empty() ? nullptr : open.back();
          return v != nullptr;
        },
        4000);
    if (v) {
      ++windowsSeen;
      look(v, item.procedure, faults);
      // A list opens its record form on its first row.
      qt::ListTable* list = nullptr;
      for (const auto& c : v->snapshot().controls)
        if (c.kind == K::List && !list) list = dynamic_cast<qt::ListTable*>(v->widget(c.id));
      QWidget* change = v->widget("Change");
      if (!change) change = v->widget("View");
      if (list && change && change->isVisible() && change->isEnabled() && list->model()->rowCount() > 0) {
        test::clickRow(list, 0);
        test::click(change);
        qt::WindowView* form = nullptr;
        test::waitFor(
            [&] {
              auto open = childWindows();
              form = open.size() > 1 && open.back() != v ? open.back() : nullptr;
              return form != nullptr;
            },
            4000);
        if (form) {
          ++windowsSeen;
          look(form, item.procedure + "-form", faults);
        }
      }
    }
    EXPECT_TRUE(closeAll()) << item.procedure << ": its windows did not close";
  }
  EXPECT_GE(windowsSeen, static_cast<int>(items.size()) / 2) << "most items open a window";
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults in " << windowsSeen << " windows";
}

}  // namespace

// A report's print preview, reached as a clerk reaches it (the aged debtors ledger's Go),
// fits the 1280 x 800 screen with its Print and Close in sight: maximized, and as it
// stands where nothing maximizes it (a display without a window manager). The preview is
// the application's modal window: it is looked at from within its own event loop.
TEST_F(FormTour, TheReportPreviewFitsTheScreenWithItsPrintAndCloseInView) {
  qt::installReportPreview(&renderer.frame());
  struct Hooks {
    ~Hooks() {
      report::setPreviewHook(nullptr);
      report::setPrintHook(nullptr);
    }
  } uninstall;
  startProgram();
  logIn();
  QAction* action = renderer.menus().action("Aged Debtors Report");
  ASSERT_NE(action, nullptr);
  action->trigger();
  qt::WindowView* criteria = nullptr;
  ASSERT_TRUE(
      test::waitFor([&] { return (criteria = renderer.window("Client Aged Debtors Report")) != nullptr; }));
  ASSERT_NE(criteria->widget("Pause"), nullptr);

  auto lookAt = [&](qt::ReportPreview* preview, const std::string& how) {
    // The whole screen where the platform shows one (a display under Xvfb), else the preview.
    QPixmap picture;
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
      picture = preview->screen()->grabWindow(0);
    if (picture.isNull()) picture = preview->grab();
    picture.save(tourFolder() + "/report-preview-" + QString::fromStdString(how) + ".png");
    const QRect room = preview->screen()->availableGeometry();
    EXPECT_EQ(room.size(), QSize(1280, 800)) << "the test's screen";
    const QRect at = preview->frameGeometry();
    EXPECT_TRUE(room.contains(at)) << how << ": " << at.width() << "x" << at.height() << " at " << at.x()
                                   << "," << at.y();
    for (const char* name : {"Print", "Close"}) {
      QPushButton* button = nullptr;
      for (QPushButton* b : preview->findChildren<QPushButton*>())
        if (withoutMarks(b->text()) == QLatin1String(name)) button = b;
      EXPECT_NE(button, nullptr) << name;
      if (!button) continue;
      const QRect place(button->mapToGlobal(QPoint(0, 0)), button->size());
      EXPECT_TRUE(button->isVisible() && room.contains(place))
          << how << ": " << name << " at " << place.x() << "," << place.y();
    }
  };
  int ticks = 0;
  bool looked = false;
  QTimer looker;
  QObject::connect(&looker, &QTimer::timeout, [&] {
    auto* preview = dynamic_cast<qt::ReportPreview*>(QApplication::activeModalWidget());
    if (!preview || looked) return;
    if (++ticks == 10) {  // its page drawn
      lookAt(preview, "maximized");
      preview->showNormal();
    } else if (ticks == 20) {
      lookAt(preview, "normal");
      looked = true;
      preview->reject();
    }
  });
  looker.start(30);
  test::click(criteria->widget("Pause"));
  EXPECT_TRUE(test::waitFor([&] { return looked; }, 60000)) << "no print preview came";
  looker.stop();
  EXPECT_TRUE(closeAll());
}

// A new job as a clerk opens it: the cursor stands in Client Code, the first field typed,
// and Tab goes on through the form in the order it is read (down each column, then the
// next column), never back up the form.
TEST_F(FormTour, ANewJobStartsInClientCodeAndTabFollowsTheReadingOrder) {
  startProgram();
  logIn();
  QAction* action = renderer.menus().action("Job/Invoice File");
  ASSERT_NE(action, nullptr);
  action->trigger();
  qt::WindowView* list = nullptr;
  ASSERT_TRUE(test::waitFor([&] { return (list = renderer.window("Jobs File")) != nullptr; }));
  test::click(list->widget("Insert"));
  qt::WindowView* form = nullptr;
  ASSERT_TRUE(test::waitFor([&] { return (form = renderer.window("Adding a Job Record")) != nullptr; }));
  // The program as the active one (a display without a window manager makes none active).
  renderer.frame().activateWindow();
  test::waitFor([&] { return renderer.frame().isActiveWindow(); }, 2000);
  test::waitFor([] { return false; }, 300);  // let the window settle
  renderer.frame().grab().save(tourFolder() + "/new-job-focus.png");
  QWidget* clientCode = form->widget("INV:CLIENT_CODE");
  ASSERT_NE(clientCode, nullptr);
  // The frame's focus: the widget that has it while the program is the active one.
  QWidget* focus = renderer.frame().focusWidget();
  EXPECT_EQ(focus, clientCode) << "focus in " << (focus ? focus->objectName().toStdString() : "nothing");

  // Tab from Client Code through the first entries of the form. The form flows into as
  // many columns as the screen needs: Tab goes right along a row, down a column, and up
  // only to the top of the next column, right of all it went through in this one.
  auto nameOf = [&](QWidget* w) -> std::string {
    for (const auto& c : form->snapshot().controls)
      if (form->widget(c.id) == w) return c.name.empty() ? c.text : c.name;
    return {};
  };
  auto placeOf = [&](QWidget* w) { return QRect(w->mapTo(form, QPoint(0, 0)), w->size()); };
  QWidget* at = clientCode;
  QRect from = placeOf(at);
  int columnLeft = from.left(), columnRight = from.right();
  std::vector<std::string> order;
  for (int i = 0; i < 20; ++i) {
    test::key(at, Qt::Key_Tab);
    QWidget* next = renderer.frame().focusWidget();
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(form->isAncestorOf(next)) << "Tab left the form after " << nameOf(at);
    const QRect to = placeOf(next);
    order.push_back(nameOf(next));
    const bool sameRow = std::abs(to.top() - from.top()) <= 4;
    bool forward = false;
    if (sameRow) {
      forward = to.left() > from.left();
    } else if (to.top() > from.top()) {
      forward = to.left() >= columnLeft - 24;  // on down this column, not back to an earlier one
    } else {
      forward = to.left() > columnRight;  // the top of the next column
      columnLeft = to.left();
      columnRight = to.right();
    }
    columnLeft = std::min(columnLeft, to.left());
    columnRight = std::max(columnRight, to.right());
    EXPECT_TRUE(forward) << "Tab went against the reading order from " << nameOf(at) << " to "
                         << order.back();
    at = next;
    from = to;
  }
  EXPECT_EQ(order.front(), "INV:JOB_DATE") << ::testing::PrintToString(order);
}

// The standard charges a job's extra charge line looks up close as the operator closes
// them: the line is in front with the focus, and the job's charges, the job form and the
// jobs list stand under it in the order they opened, none come up between.
TEST_F(FormTour, AClosedLookUpLeavesItsCallersInTheOrderTheyOpened) {
  startProgram();
  logIn();
  renderer.frame().activateWindow();  // the program as the active one
  // The titles of the child windows, back to front, the active one marked; and the
  // window holding the focus.
  auto stack = [&] {
    std::vector<std::string> out;
    for (QMdiSubWindow* c : renderer.area().subWindowList(QMdiArea::StackingOrder))
      out.push_back(c->windowTitle().toStdString() + (c == renderer.area().activeSubWindow() ? "*" : ""));
    return out;
  };
  auto focusIn = [&] {
    QWidget* focus = renderer.frame().focusWidget();
    for (qt::WindowView* v : childWindows())
      if (focus && v->isAncestorOf(focus)) return v->snapshot().title;
    return std::string();
  };
  // Presses `button` in the window titled `in` once it is there; returns the window
  // titled `opens` once that shows.
  auto press = [&](const std::string& in, const char* button, const std::string& opens) {
    qt::WindowView* v = nullptr;
    EXPECT_TRUE(test::waitFor([&] { return (v = renderer.window(in)) != nullptr; })) << in;
    if (v) test::click(v->widget(button));
    qt::WindowView* next = nullptr;
    EXPECT_TRUE(test::waitFor([&] { return (next = renderer.window(opens)) != nullptr; })) << opens;
    return next != nullptr;
  };
  QAction* action = renderer.menus().action("Job/Invoice File");
  ASSERT_NE(action, nullptr);
  action->trigger();
  qt::WindowView* list = nullptr;
  ASSERT_TRUE(test::waitFor([&] {
    return (list = renderer.window("Jobs File")) != nullptr && list->list("List")->adapter().rowCount() > 0;
  }));
  test::clickRow(list->list("List"), 0);
  ASSERT_TRUE(press("Jobs File", "Change", "Changing a Job Record"));
  ASSERT_TRUE(press("Changing a Job Record", "AdditionalCharges", "Additional Job Charges"));
  ASSERT_TRUE(press("Additional Job Charges", "Insert", "Record Will Be Added"));
  ASSERT_TRUE(press("Record Will Be Added", "SelectStandard", "Select Additional Charge"));
  test::click(renderer.window("Select Additional Charge")->widget("Close"));
  ASSERT_TRUE(test::waitFor([&] { return renderer.window("Select Additional Charge") == nullptr; }));
  test::waitFor([] { return false; }, 300);  // let the area settle
  renderer.frame().grab().save(tourFolder() + "/look-up-closed.png");
  EXPECT_EQ(stack(), (std::vector<std::string>{"Jobs File", "Changing a Job Record", "Additional Job Charges",
                                               "Record Will Be Added - Additional Charge Record*"}));
  EXPECT_EQ(focusIn(), "Record Will Be Added");
}
