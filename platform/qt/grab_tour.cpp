#include "platform/qt/grab_tour.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTextStream>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "platform/qt/qt_renderer.h"
#include "platform/ui/procedure_thread.h"

namespace vok::qt {

namespace {

// "Working > Unallocated Jobs" as "working-unallocated-jobs".
QString tourSlug(const QString& text) {
  QString out;
  for (QChar ch : text.toLower()) {
    if (ch.isLetterOrNumber())
      out += ch;
    else if (!out.isEmpty() && !out.endsWith(QLatin1Char('-')))
      out += QLatin1Char('-');
  }
  while (out.endsWith(QLatin1Char('-'))) out.chop(1);
  return out.left(60);
}

QString plainMenuText(const QString& text) {
  QString t = text;
  t.remove(QLatin1Char('&'));
  return t.section(QLatin1Char('\t'), 0, 0).trimmed();
}

void tourType(QWidget* w, const std::string& text) {
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    edit->setText(QString::fromStdString(text));
    edit->setModified(true);
  }
}

// A question the tour meets is answered the careful way: No or Cancel where it offers
// one, else its escape button, else its default.
void answerCarefully(QMessageBox* box) {
  for (QMessageBox::ButtonRole role : {QMessageBox::NoRole, QMessageBox::RejectRole})
    for (QAbstractButton* b : box->buttons())
      if (box->buttonRole(b) == role) return b->click();
  if (QAbstractButton* escape = box->escapeButton()) return escape->click();
  box->done(0);
}

class TourRun {
 public:
  TourRun(QtRenderer& renderer, TourOptions options, QTimer* timer)
      : renderer_(renderer), options_(std::move(options)), timer_(timer) {}

  void tick();

 private:
  struct Stop {
    QString path;
    QPointer<QMenu> menu;      // a menu of the bar, pictured open
    QPointer<QAction> action;  // an item, chosen
    std::function<void()> extra;
    QString press;  // an extra's button pressed once its window is drawn (TourOptions::Extra)
    QString item;   // a menu item's stop that presses: the name its second picture goes under
  };
  enum class Phase { Login, Frame, Start, Menu, Waiting, Closing, Done };

  void next(Phase phase) {
    phase_ = phase;
    ticks_ = 0;
  }
  void save(const QString& what, QWidget* alone = nullptr);
  void note(const QString& line) { index_ << line; }
  void planStops();
  void addItems(QMenu* menu, const QString& path);
  bool skipped(const QString& text) const;
  std::vector<WindowView*> opened() const;
  bool answerQuestions(const QString& what);
  bool pressAndPicturePreview(const std::vector<WindowView*>& now);
  void startStop();
  void finish();

  QtRenderer& renderer_;
  TourOptions options_;
  QTimer* timer_;
  Phase phase_ = Phase::Login;
  int ticks_ = 0;
  int totalTicks_ = 0;
  int pictures_ = 0;
  std::vector<Stop> stops_;
  std::size_t at_ = 0;
  std::vector<WindowView*> before_;
  bool pictured_ = false;
  bool pressed_ = false;  // the stop's button has been pressed
  int previewTicks_ = 0;  // ticks its preview has been open
  std::vector<ui::ProcedureThread> extras_;
  QStringList index_;
};

void TourRun::save(const QString& what, QWidget* alone) {
  const QString name =
      QStringLiteral("%1-%2.png").arg(++pictures_, 3, 10, QLatin1Char('0')).arg(tourSlug(what));
  QPixmap picture;
  // The whole screen (open menus and questions are windows of their own) where the
  // platform shows one; else the main window, or the question alone.
  if (QGuiApplication::platformName() != QLatin1String("offscreen"))
    if (QScreen* screen = QGuiApplication::primaryScreen()) picture = screen->grabWindow(0);
  if (picture.isNull() || picture.width() < 50) picture = alone ? alone->grab() : renderer_.frame().grab();
  const QString path = QDir(QString::fromStdString(options_.folder)).filePath(name);
  if (!picture.save(path)) std::fprintf(stderr, "voksql: cannot save %s\n", qPrintable(path));
  note(name + QStringLiteral("  ") + what);
}

bool TourRun::skipped(const QString& text) const {
  const std::string plain = plainMenuText(text).toStdString();
  return std::find(options_.skip.begin(), options_.skip.end(), plain) != options_.skip.end();
}

void TourRun::addItems(QMenu* menu, const QString& path) {
  for (QAction* a : menu->actions()) {
    if (a->isSeparator() || !a->isVisible() || a->property("vokOpenWindow").toBool()) continue;
    const QString here = path + QStringLiteral(" > ") + plainMenuText(a->text());
    if (a->menu()) {
      addItems(a->menu(), here);
    } else if (!skipped(a->text())) {
      stops_.push_back({here, nullptr, a, {}});
    }
  }
}

void TourRun::planStops() {
  for (QAction* bar : renderer_.frame().menuBar()->actions()) {
    if (!bar->isVisible() || !bar->menu()) continue;
    const QString path = plainMenuText(bar->text());
    stops_.push_back({path + QStringLiteral(" menu"), bar->menu(), nullptr, {}});
    addItems(bar->menu(), path);
  }
  // The toolbar's buttons too: some open windows no menu item opens.
  if (QToolBar* bar = renderer_.menus().toolBar())
    for (QAction* a : bar->actions())
      if (a->isVisible() && !a->isSeparator() && !skipped(a->text()))
        stops_.push_back({QStringLiteral("Toolbar > ") + plainMenuText(a->text()), nullptr, a, {}});
  for (const TourOptions::Extra& e : options_.extras) {
    if (e.item.empty()) {
      stops_.push_back(
          {QString::fromStdString(e.name), nullptr, nullptr, e.show, QString::fromStdString(e.press), {}});
      continue;
    }
    // The item's own stop pictures its window, then presses and pictures what follows.
    for (Stop& s : stops_)
      if (s.action && s.path == QString::fromStdString(e.item)) {
        s.press = QString::fromStdString(e.press);
        s.item = QString::fromStdString(e.name);
      }
  }
}

std::vector<WindowView*> TourRun::opened() const {
  std::vector<WindowView*> out;
  for (WindowView* v : renderer_.windows())
    if (std::find(before_.begin(), before_.end(), v) == before_.end()) out.push_back(v);
  return out;
}

// Pictures and answers the open question, if any; true when there was one.
bool TourRun::answerQuestions(const QString& what) {
  if (QMessageBox* box = renderer_.messageBox()) {
    if (!pictured_ || phase_ == Phase::Waiting) save(what + QStringLiteral(" question"), box);
    pictured_ = true;
    answerCarefully(box);
    return true;
  }
  if (QFileDialog* dialog = renderer_.fileDialog()) {
    save(what + QStringLiteral(" file"), dialog);
    dialog->reject();
    return true;
  }
  return false;
}

// A stop that presses a button of its window (a report's "Go"): pressed once, then the
// report's preview, a modal window of its own, is pictured once drawn and closed
// unconfirmed. True while the stop still waits for its preview; false when there is
// none to wait for (the window itself is then pictured).
bool TourRun::pressAndPicturePreview(const std::vector<WindowView*>& now) {
  const QString& path = stops_[at_].path;
  if (!pressed_) {
    auto* button = qobject_cast<QAbstractButton*>(now.back()->widget(stops_[at_].press.toStdString()));
    if (!button || !button->isEnabled()) {
      note(QStringLiteral("(no %1 to press)  ").arg(stops_[at_].press) + path);
      return false;
    }
    button->click();
    pressed_ = true;
    ticks_ = 0;
    return true;
  }
  auto* preview = qobject_cast<QDialog*>(QApplication::activeModalWidget());
  if (!preview || qobject_cast<QMessageBox*>(preview) || qobject_cast<QFileDialog*>(preview)) {
    if (ticks_ <= 600) return true;  // the report is still reading its rows
    note(QStringLiteral("(no preview)  ") + path);
    return false;
  }
  if (++previewTicks_ < 20) return true;  // its pages drawn
  save(stops_[at_].item.isEmpty() ? path : stops_[at_].item, preview);
  preview->reject();
  for (auto it = now.rbegin(); it != now.rend(); ++it) renderer_.endWindow(*it);
  next(Phase::Closing);
  return true;
}

void TourRun::startStop() {
  if (at_ >= stops_.size()) return finish();
  Stop& s = stops_[at_];
  before_ = renderer_.windows();
  pictured_ = false;
  pressed_ = false;
  previewTicks_ = 0;
  if (s.menu) {
    renderer_.frame().menuBar()->setActiveAction(s.menu->menuAction());
    return next(Phase::Menu);
  }
  if (s.extra) {
    extras_.push_back(ui::start(s.extra));
    return next(Phase::Waiting);
  }
  if (!s.action || !s.action->isEnabled()) {
    note(QStringLiteral("(disabled)  ") + s.path);
    ++at_;
    return next(Phase::Start);
  }
  s.action->trigger();
  next(Phase::Waiting);
}

void TourRun::finish() {
  QFile file(QDir(QString::fromStdString(options_.folder)).filePath(QStringLiteral("tour.txt")));
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
    QTextStream out(&file);
    for (const QString& line : index_) out << line << '\n';
  }
  timer_->stop();
  next(Phase::Done);
  // Every window ends, the frame last, and so the program; then the main window closes.
  renderer_.endAll();
  renderer_.frame().close();
}

void TourRun::tick() {
  ++ticks_;
  if (++totalTicks_ > 20 * 60 * 10) {
    std::fprintf(stderr, "voksql: the tour ran out of time at stop %zu\n", at_);
    return finish();
  }
  WindowView* login = renderer_.window("Login");
  switch (phase_) {
    case Phase::Login:  // the login window, once it has been drawn
      if (!login || ticks_ < 5) {
        if (ticks_ > 600) finish();
        return;
      }
      save(QStringLiteral("login"));
      tourType(login->widget("Login"), options_.login);
      tourType(login->widget("Password"), options_.password);
      if (auto* ok = qobject_cast<QAbstractButton*>(login->widget("OK"))) ok->click();
      return next(Phase::Frame);
    case Phase::Frame:  // the frame after the login, with its menus usable
      if (login || !renderer_.frameWindow() || !renderer_.frame().menuBar()->isEnabled() || ticks_ < 10) {
        if (ticks_ > 600) finish();
        return;
      }
      save(QStringLiteral("frame"));
      planStops();
      return next(Phase::Start);
    case Phase::Start:
      return startStop();
    case Phase::Menu: {
      if (ticks_ < 5) return;
      Stop& s = stops_[at_];
      save(s.path);
      if (s.menu) s.menu->hide();
      renderer_.frame().menuBar()->setActiveAction(nullptr);
      ++at_;
      return next(Phase::Start);
    }
    case Phase::Waiting: {
      const QString& path = stops_[at_].path;
      if (answerQuestions(path)) {
        ticks_ = 0;
        return;
      }
      const std::vector<WindowView*> now = opened();
      // Once its button is pressed the criteria window closes while the report reads its
      // rows; the stop keeps waiting for the preview (within its own bound).
      if (pressed_) {
        if (pressAndPicturePreview(now)) return;
        for (auto it = now.rbegin(); it != now.rend(); ++it) renderer_.endWindow(*it);
        return next(Phase::Closing);
      }
      if (now.empty()) {
        // A window of the program's own steps (a report reading its criteria) may take longer.
        if (ticks_ > (stops_[at_].extra ? 300 : 40)) {
          note(QStringLiteral("(no window)  ") + path);
          ++at_;
          next(Phase::Start);
        }
        return;
      }
      if (ticks_ < 10) return;  // drawn and filled
      if (!stops_[at_].press.isEmpty() && !pressed_) {
        save(path);
        if (pressAndPicturePreview(now)) return;
      } else {
        save(path);
      }
      for (auto it = now.rbegin(); it != now.rend(); ++it) renderer_.endWindow(*it);
      return next(Phase::Closing);
    }
    case Phase::Closing: {
      (void)answerQuestions(stops_[at_].path);
      const std::vector<WindowView*> now = opened();
      if (now.empty()) {
        ++at_;
        return next(Phase::Start);
      }
      if (ticks_ % 30 == 0)
        for (auto it = now.rbegin(); it != now.rend(); ++it) renderer_.endWindow(*it);
      if (ticks_ > 150) {
        note(QStringLiteral("(left open)  ") + stops_[at_].path);
        before_ = renderer_.windows();
        ++at_;
        next(Phase::Start);
      }
      return;
    }
    case Phase::Done:
      return;
  }
}

}  // namespace

void startGrabTour(QtRenderer& renderer, TourOptions options) {
  QDir().mkpath(QString::fromStdString(options.folder));
  auto* timer = new QTimer(&renderer);
  auto run = std::make_shared<TourRun>(renderer, std::move(options), timer);
  QObject::connect(timer, &QTimer::timeout, &renderer, [run] { run->tick(); });
  timer->start(100);
}

}  // namespace vok::qt
