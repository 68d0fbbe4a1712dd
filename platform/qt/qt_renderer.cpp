#include "platform/qt/qt_renderer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <mutex>

#include "platform/qt/message_dialogs.h"
#include "platform/qt/units.h"
#include "platform/ui/procedure_thread.h"

namespace vok::qt {

// What procedure threads hold of the renderer: cleared when it goes, after which their
// windows end and their questions take the default answer.
struct QtRenderer::Link {
  std::mutex mutex;
  QtRenderer* renderer = nullptr;
};

namespace {

// Closing the frame ends the procedure windows first.
class Frame final : public QMainWindow {
 public:
  explicit Frame(QtRenderer& renderer) : renderer_(renderer) {}

 protected:
  // The program's frame window, when one is open, is asked as its Exit asks it: each
  // window answers as its close box does, and a form the operator keeps open keeps the
  // program open. Without one every window ends.
  void closeEvent(QCloseEvent* event) override {
    if (renderer_.askFrameToClose()) {
      event->ignore();
      return;
    }
    renderer_.endAll();
    event->accept();
  }

 private:
  QtRenderer& renderer_;
};

// An MDI child whose close button asks its procedure (which may refuse); the child
// goes when the runtime says the window closed. Once listening, it reports where the
// operator moved it and what size it was given, when the change has settled (a drag
// reports once, at its end).
class Child final : public QMdiSubWindow {
 public:
  using Report = std::function<void(bool moved, bool resized)>;

  explicit Child(std::function<void()> askClose) : askClose_(std::move(askClose)) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    settle_.setSingleShot(true);
    settle_.setInterval(150);
    connect(&settle_, &QTimer::timeout, this, [this] { report(); });
  }

  // From now on moves and resizes are reported, measured from where the child is now.
  void listen(Report report) {
    report_ = std::move(report);
    reported_ = geometry();
    listening_ = true;
  }
  // Off while the renderer itself changes the child (a new snapshot); what it changed
  // is not the operator's, unless the operator's own change is still settling.
  void setListening(bool on) {
    if (!report_) return;
    listening_ = on;
    if (on && !settle_.isActive()) reported_ = geometry();
  }

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    askClose_();
  }
  void moveEvent(QMoveEvent* event) override {
    QMdiSubWindow::moveEvent(event);
    changed();
  }
  void resizeEvent(QResizeEvent* event) override {
    QMdiSubWindow::resizeEvent(event);
    changed();
  }

 private:
  void changed() {
    if (listening_) settle_.start();
  }
  void report() {
    const QRect now = geometry();
    const bool moved = now.topLeft() != reported_.topLeft();
    const bool resized = now.size() != reported_.size();
    reported_ = now;
    if ((moved || resized) && report_) report_(moved, resized);
  }

  std::function<void()> askClose_;
  Report report_;
  QTimer settle_;
  QRect reported_;
  bool listening_ = false;
};

// The least size of a child: its window's, with the child's frame around it.
void applyLeastSize(QMdiSubWindow* child, const WindowView* view, QSize frameExtra) {
  const QSize least = view->leastSize();
  const QSize size(least.width() > 0 ? least.width() + frameExtra.width() : 0,
                   least.height() > 0 ? least.height() + frameExtra.height() : 0);
  if (child->minimumSize() != size) child->setMinimumSize(size);
}

// A child's caption: its title, and what it shows where the title is a generic one.
QString captionOf(const ui::WindowSnapshot& s) {
  QString caption = QString::fromStdString(s.title);
  if (!s.subject.empty()) caption += QStringLiteral(" - ") + QString::fromStdString(s.subject);
  return caption;
}

void answerAlone(const std::shared_ptr<RendererSource>& source, const ui::ViewUpdate& u) {
  switch (u.kind) {
    case ui::ViewUpdate::Kind::Message:
      source->answer(u.question, u.message.defaultButton ? u.message.defaultButton : Button::Ok);
      break;
    case ui::ViewUpdate::Kind::FileDialog:
      source->answerFile(u.question, std::nullopt);
      break;
    case ui::ViewUpdate::Kind::Opened:
    case ui::ViewUpdate::Kind::Changed: {
      ui::Event abort;
      abort.kind = ui::EventKind::Abort;
      source->deliver(u.window, abort);
      break;
    }
    case ui::ViewUpdate::Kind::Closed:
    case ui::ViewUpdate::Kind::BroughtToFront:
      break;
  }
}

}  // namespace

QtRenderer::QtRenderer() : link_(std::make_shared<Link>()), frame_(std::make_unique<Frame>(*this)) {
  link_->renderer = this;
  area_ = new QMdiArea;
  area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  frame_->setCentralWidget(area_);
  frameStatus_ = new QLabel;
  frame_->statusBar()->addPermanentWidget(frameStatus_);
  menus_ = std::make_unique<FrameMenus>(*frame_, [](const ui::MenuItem&) {});
  frame_->resize(1024, 720);
  connect(area_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* child) { activated(child); });
}

void QtRenderer::activate(QMdiSubWindow* child) {
  activating_ = true;
  area_->setActiveSubWindow(child);
  active_ = area_->activeSubWindow();
  activating_ = false;
}

void QtRenderer::activated(QMdiSubWindow* child) {
  // No child: the frame lost the focus to another program; the last active child stays.
  if (!child || child == active_) return;
  active_ = child;
  if (activating_ || ending_) return;
  for (const auto& [key, o] : open_)
    if (o.child == child && o.view->isEnabled()) {
      // Told once what brought it in front has run its course: a click into one of its
      // controls tells the procedure of that control first. Told before it, the window's
      // answer to GainFocus still names the control the window had, and would take the
      // focus there from the one the operator is typing in, whose text was not yet sent.
      // The click itself waits for it (WindowView::cameToFront).
      o.view->cameToFront([source = o.source, window = key.second] {
        ui::Event e;
        e.kind = ui::EventKind::GainFocus;
        source->deliver(window, std::move(e));
      });
    }
}

QtRenderer::~QtRenderer() {
  uninstall();
  std::lock_guard lock(link_->mutex);
  link_->renderer = nullptr;
}

void QtRenderer::install() {
  ui::setSourceFactory([this] { return makeSource(); });
}

void QtRenderer::uninstall() { ui::setSourceFactory(nullptr); }

std::shared_ptr<ui::EventSource> QtRenderer::makeSource() {
  // Runs on the procedure thread: hands each update to the GUI thread as a queued call.
  return RendererSource::make(
      [link = link_](const std::shared_ptr<RendererSource>& source, ui::ViewUpdate u) {
        std::lock_guard lock(link->mutex);
        if (!link->renderer) {
          answerAlone(source, u);
          return;
        }
        QtRenderer* r = link->renderer;
        QMetaObject::invokeMethod(
            r, [r, source, u]() mutable { r->apply(source, std::move(u)); }, Qt::QueuedConnection);
      });
}

void QtRenderer::apply(const std::shared_ptr<RendererSource>& source, ui::ViewUpdate u) {
  const Key key{source.get(), u.window};
  switch (u.kind) {
    case ui::ViewUpdate::Kind::Opened:
      if (ending_) return answerAlone(source, u);
      opened(source, u);
      break;
    case ui::ViewUpdate::Kind::Changed:
      if (ending_) return answerAlone(source, u);
      if (auto it = open_.find(key); it != open_.end()) {
        auto* child = static_cast<Child*>(it->second.child);
        if (child) child->setListening(false);
        it->second.view->update(u.snapshot);
        if (child) {
          child->setWindowTitle(captionOf(u.snapshot));
          applyLeastSize(child, it->second.view, it->second.frameExtra);
          child->setListening(true);
        } else {
          showFrame(u.snapshot);
        }
      }
      break;
    case ui::ViewUpdate::Kind::Closed:
      closed(key);
      break;
    case ui::ViewUpdate::Kind::BroughtToFront:
      if (auto it = open_.find(key); it != open_.end() && it->second.child) {
        QMdiSubWindow* child = it->second.child;
        if (child->isMinimized()) child->showNormal();
        activate(child);
      }
      break;
    case ui::ViewUpdate::Kind::Message:
      if (ending_) return answerAlone(source, u);
      ask(source, u);
      break;
    case ui::ViewUpdate::Kind::FileDialog:
      if (ending_) return answerAlone(source, u);
      askFile(source, u);
      break;
  }
}

void QtRenderer::opened(const std::shared_ptr<RendererSource>& source, ui::ViewUpdate& u) {
  if (!u.snapshot.menu.empty() && !frameWindow()) return openFrame(source, u);
  const std::uintptr_t window = u.window;
  auto send = [source, window](ui::Event e) { source->deliver(window, std::move(e)); };
  const QSize room = childRoom();
  auto* view = new WindowView(u.snapshot, send, nullptr, room);
  view->setTyping([source, window](int control, std::optional<std::string> text) {
    source->noteTyping(window, control, std::move(text));
  });
  auto* child = new Child([send] {
    ui::Event e;
    e.kind = ui::EventKind::CloseWindow;
    send(std::move(e));
  });
  child->setWidget(view);
  child->setWindowTitle(captionOf(u.snapshot));
  area_->addSubWindow(child);
  child->show();
  const QSize frameExtra = child->size() - view->size();
  applyLeastSize(child, view, frameExtra);
  if (QSize size = view->declaredSize(); size.isValid())
    child->resize(size.expandedTo(view->minimumSizeHint()) + frameExtra);
  // A window larger than the area is made as small as its contents allow, never larger
  // than the area (where its contents fit).
  const QSize area = area_->viewport()->size();
  if (room.isValid() && (child->width() > area.width() || child->height() > area.height())) {
    const QSize least = view->minimumSizeHint().expandedTo(view->leastSize()) + frameExtra;
    child->resize(std::max(std::min(child->width(), area.width()), least.width()),
                  std::max(std::min(child->height(), area.height()), least.height()));
  }
  if (u.snapshot.at.x > 0 || u.snapshot.at.y > 0) {
    child->move(onScreen(QPoint(toPixels(u.snapshot.at.x), toPixels(u.snapshot.at.y)), child->size()));
  } else {
    // A window without a kept position opens a little below and right of the newest
    // window of its thread (a form over its list), else at the area's corner.
    const Open* caller = nullptr;
    for (const auto& [key, o] : open_)
      if (key.first == source.get() && o.child && (!caller || o.order > caller->order)) caller = &o;
    QPoint at = caller ? caller->child->pos() + QPoint(32, 32) : QPoint(0, 0);
    const QSize room = area_->viewport()->size();
    if (at.x() + child->width() > room.width()) at.setX(std::max(0, room.width() - child->width()));
    if (at.y() + child->height() > room.height()) at.setY(std::max(0, room.height() - child->height()));
    child->move(at);
  }
  open_[{source.get(), window}] = Open{source, child, view, nextOrder_++, frameExtra};
  activate(child);
  enableNewest(source.get());
  view->focusAsShown();
  // Only the operator's moves and resizes from here on are the window's to hear of.
  child->listen([view, child](bool moved, bool resized) {
    if (moved) view->sendMoved(child->pos());
    if (resized) view->sendResized();
  });
  // Once laid out, the lists read as many rows as they have room for.
  QTimer::singleShot(0, view, [view] { view->fitLists(); });
}

QSize QtRenderer::childRoom() const {
  const QSize area = area_->viewport()->size();
  if (!area_->isVisible() || area.width() < 320 || area.height() < 240) return {};
  // A child's frame: its borders and title bar around the window's contents.
  const QStyle* style = area_->style();
  const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
  const int title = style->pixelMetric(QStyle::PM_TitleBarHeight);
  return QSize(area.width() - 2 * border, area.height() - 2 * border - title);
}

void QtRenderer::openFrame(const std::shared_ptr<RendererSource>& source, ui::ViewUpdate& u) {
  const std::uintptr_t window = u.window;
  auto send = [source, window](ui::Event e) { source->deliver(window, std::move(e)); };
  // The frame's own controls are not drawn: its texts go to the status bar.
  auto* view = new WindowView(u.snapshot, send, frame_.get());
  view->hide();
  menus_ = std::make_unique<FrameMenus>(
      *frame_,
      [this, send](const ui::MenuItem& item) {
        if (item.runOn == ui::RunOn::Standard) standardAction(item);
        send(ui::menuCommand(item));
      },
      [this] { return openWindows(); });
  open_[{source.get(), window}] = Open{source, nullptr, view, nextOrder_++, {}};
  showFrame(u.snapshot);
  enableNewest(source.get());
}

void QtRenderer::showFrame(const ui::WindowSnapshot& snapshot) {
  frame_->setWindowTitle(QString::fromStdString(snapshot.title));
  menus_->show(snapshot.menu);
  QStringList texts;
  for (const ui::ControlSnapshot& c : snapshot.controls)
    if (!c.hidden && !c.text.empty()) texts << QString::fromStdString(c.text);
  frameStatus_->setText(texts.join(QStringLiteral("  ")));
}

void QtRenderer::standardAction(const ui::MenuItem& item) {
  const std::string text = item.plainText();
  QLineEdit* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  if (text == "Tile")
    tile();
  else if (text == "Cascade" || text == "Arrange Icons")
    area_->cascadeSubWindows();
  else if (edit && text == "Cut")
    edit->cut();
  else if (edit && text == "Copy")
    edit->copy();
  else if (edit && text == "Paste")
    edit->paste();
}

QPoint QtRenderer::onScreen(QPoint at, QSize size) const {
  // Kept where the area showed it last; a smaller screen or main window since then
  // brings it back whole where it fits, its title bar always in reach.
  const QSize room = area_->viewport()->size();
  at.setX(std::max(0, std::min(at.x(), room.width() - size.width())));
  at.setY(std::max(0, std::min(at.y(), room.height() - size.height())));
  return at;
}

void QtRenderer::tile() {
  // A grid of as many columns as rows (or one more); a cell never makes a window smaller
  // than it allows: its column and row grow, and the area scrolls to what lies beyond.
  std::vector<QMdiSubWindow*> children;
  for (QMdiSubWindow* c : area_->subWindowList(QMdiArea::CreationOrder))
    if (c->isVisible() && !c->isMinimized()) children.push_back(c);
  if (children.empty()) return;
  const int n = static_cast<int>(children.size());
  int columns = 1;
  while (columns * columns < n) ++columns;
  const int rows = (n + columns - 1) / columns;
  const QSize room = area_->viewport()->size();
  const QSize cell(std::max(1, room.width() / columns), std::max(1, room.height() / rows));
  std::vector<int> widths(static_cast<std::size_t>(columns), cell.width());
  std::vector<int> heights(static_cast<std::size_t>(rows), cell.height());
  for (int i = 0; i < n; ++i) {
    const QSize least = children[static_cast<std::size_t>(i)]->minimumSize();
    auto& w = widths[static_cast<std::size_t>(i % columns)];
    auto& h = heights[static_cast<std::size_t>(i / columns)];
    w = std::max(w, least.width());
    h = std::max(h, least.height());
  }
  for (int i = 0; i < n; ++i) {
    int x = 0, y = 0;
    for (int c = 0; c < i % columns; ++c) x += widths[static_cast<std::size_t>(c)];
    for (int r = 0; r < i / columns; ++r) y += heights[static_cast<std::size_t>(r)];
    QMdiSubWindow* child = children[static_cast<std::size_t>(i)];
    // The arrangement is the frame's, not the operator's: a window tiled small reopens
    // later at its own size (its lists still fill the tile now).
    auto* own = dynamic_cast<Child*>(child);
    if (own) own->setListening(false);
    if (child->isMaximized()) child->showNormal();
    child->setGeometry(x, y, widths[static_cast<std::size_t>(i % columns)],
                       heights[static_cast<std::size_t>(i / columns)]);
    if (own) own->setListening(true);
    for (const auto& [key, o] : open_)
      if (o.child == child && o.view)
        QTimer::singleShot(0, o.view, [view = o.view] { view->sendResized(true); });
  }
}

std::vector<FrameMenus::OpenWindow> QtRenderer::openWindows() {
  std::vector<FrameMenus::OpenWindow> out;
  for (WindowView* v : windows()) {
    QMdiSubWindow* child = nullptr;
    for (const auto& [key, o] : open_)
      if (o.view == v) child = o.child;
    if (!child) continue;  // the frame itself
    FrameMenus::OpenWindow w;
    w.title = child->windowTitle();
    w.active = child == area_->activeSubWindow();
    // Brought to the front as the operator's click on it would.
    w.choose = [area = area_, child = QPointer<QMdiSubWindow>(child)] {
      if (!child) return;
      if (child->isMinimized()) child->showNormal();
      area->setActiveSubWindow(child);
    };
    out.push_back(std::move(w));
  }
  return out;
}

void QtRenderer::showMaximised() {
  // The available size first: without a window manager nothing maximises, and the main
  // window still takes the screen with its status line in view.
  if (QScreen* screen = QGuiApplication::primaryScreen()) frame_->setGeometry(screen->availableGeometry());
  frame_->showMaximized();
}

void QtRenderer::endWindow(const WindowView* view) {
  ui::Event abort;
  abort.kind = ui::EventKind::Abort;
  for (auto& [key, o] : open_)
    if (o.view == view) o.source->deliver(key.second, abort);
}

WindowView* QtRenderer::frameWindow() const {
  for (const auto& [key, o] : open_)
    if (!o.child) return o.view;
  return nullptr;
}

void QtRenderer::closed(const Key& key) {
  auto it = open_.find(key);
  if (it == open_.end()) return;
  QMdiSubWindow* child = it->second.child;
  if (!child) {
    // The frame closed: its menus and texts go, the main window stays for the others.
    it->second.view->deleteLater();
    open_.erase(it);
    menus_->clear();
    frameStatus_->clear();
    enableNewest(key.first);
    return;
  }
  open_.erase(it);
  // The window that takes the front comes in front before this one leaves: left to
  // itself, the area would activate the child after this one in creation order (the
  // oldest when the newest closes) and raise it over the windows between. That is the
  // thread's newest window left (the one that opened this one), else the one just under
  // this one; the others stay as they stand. A window that was not in front (its program
  // closed it while the operator works in a window of another thread) takes nothing:
  // the operator's window keeps the front and the focus.
  const bool hadFront = child == area_->activeSubWindow();
  if (enableNewest(key.first, hadFront) == nullptr && hadFront)
    if (QMdiSubWindow* under = childUnder(child)) activate(under);
  activating_ = true;  // the child the area activates next has not been chosen by the operator
  area_->removeSubWindow(child);
  activating_ = false;
  if (active_ == child) active_ = area_->activeSubWindow();
  child->deleteLater();
}

QMdiSubWindow* QtRenderer::childUnder(const QMdiSubWindow* child) const {
  const auto stack = area_->subWindowList(QMdiArea::StackingOrder);
  for (auto c = stack.rbegin(); c != stack.rend(); ++c)
    if (*c != child && !(*c)->isHidden()) return *c;
  return nullptr;
}

QMdiSubWindow* QtRenderer::enableNewest(const RendererSource* source, bool toFront) {
  const Open* newest = nullptr;
  for (const auto& [key, o] : open_)
    if (key.first == source && (!newest || o.order > newest->order)) newest = &o;
  for (const auto& [key, o] : open_)
    if (key.first == source) {
      if (o.child)
        o.view->setEnabled(&o == newest);
      else
        menus_->setEnabled(&o == newest);  // the frame takes its menus while it is on top
    }
  if (!newest || !newest->child) return nullptr;
  if (toFront) activate(newest->child);
  return newest->child;
}

void QtRenderer::ask(const std::shared_ptr<RendererSource>& source, const ui::ViewUpdate& u) {
  QMessageBox* box = makeMessageBox(u.message, frame_.get());
  const ui::MessageRequest request = u.message;
  const std::uint64_t question = u.question;
  connect(box, &QMessageBox::finished, this,
          [box, source, request, question] { source->answer(question, chosenButton(*box, request)); });
  questions_.emplace_back(box);
  box->show();
}

void QtRenderer::askFile(const std::shared_ptr<RendererSource>& source, const ui::ViewUpdate& u) {
  QFileDialog* dialog = makeFileDialog(u.file, frame_.get());
  const std::uint64_t question = u.question;
  connect(dialog, &QFileDialog::finished, this, [dialog, source, question](int result) {
    std::optional<std::string> path;
    if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
      path = dialog->selectedFiles().front().toStdString();
    source->answerFile(question, path);
  });
  questions_.emplace_back(dialog);
  dialog->show();
}

std::vector<WindowView*> QtRenderer::windows() const {
  std::vector<const Open*> sorted;
  for (const auto& [key, o] : open_) sorted.push_back(&o);
  std::sort(sorted.begin(), sorted.end(), [](const Open* a, const Open* b) { return a->order < b->order; });
  std::vector<WindowView*> out;
  for (const Open* o : sorted) out.push_back(o->view);
  return out;
}

WindowView* QtRenderer::window(std::string_view title) const {
  WindowView* found = nullptr;
  for (WindowView* v : windows())
    if (v->snapshot().title == title) found = v;  // the newest of that title
  return found;
}

QMessageBox* QtRenderer::messageBox() const {
  for (auto it = questions_.rbegin(); it != questions_.rend(); ++it)
    if (auto* box = qobject_cast<QMessageBox*>(it->data()); box && box->isVisible()) return box;
  return nullptr;
}

QFileDialog* QtRenderer::fileDialog() const {
  for (auto it = questions_.rbegin(); it != questions_.rend(); ++it)
    if (auto* d = qobject_cast<QFileDialog*>(it->data()); d && d->isVisible()) return d;
  return nullptr;
}

bool QtRenderer::askFrameToClose() {
  if (ending_) return false;
  for (const auto& [key, o] : open_) {
    if (o.child) continue;
    // Only while the frame takes input: a window of its own thread over it (the login)
    // ends with the others.
    for (const auto& [other, p] : open_)
      if (other.first == key.first && p.order > o.order) return false;
    ui::Event e;
    e.kind = ui::EventKind::CloseWindow;
    return o.source->deliver(key.second, std::move(e));
  }
  return false;
}

void QtRenderer::endAll() {
  ending_ = true;
  for (auto& q : questions_)
    if (q) {
      if (auto* box = qobject_cast<QMessageBox*>(q.data()))
        box->done(0);  // answered with its escape or default button
      else if (auto* d = qobject_cast<QDialog*>(q.data()))
        d->reject();
    }
  questions_.clear();
  ui::Event abort;
  abort.kind = ui::EventKind::Abort;
  for (auto& [key, o] : open_) o.source->deliver(key.second, abort);
}

}  // namespace vok::qt
