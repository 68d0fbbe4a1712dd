/*
 * Shows a running server's requests in a window that lives on its own thread. Server threads call
 * request(), which records into a shared state under its mutex and posts at most one pending
 * refresh; the window thread then copies that state into its own fields and list and redraws.
 * Buttons act the other way, changing the shared state, installing or removing the service, or
 * asking the program to stop. Controls are bound to the window thread's copies, so drawing does
 * not read data that a server thread is changing.
 */
#include "web/program/window/server_window.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/base/clock_time.h"
#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/service/service_program.h"
#include "platform/service/stop_signal.h"
#include "platform/service/window_thread.h"
#include "platform/ui/list_model.h"
#include "platform/ui/message_window.h"
#include "platform/ui/window_manager.h"

namespace vok::portal {

namespace {

// Limit for one kept request text, so that a very long path cannot fill the memory behind the log.
constexpr std::size_t kTextLimit = 4096;

struct LogEntry {
  int port = 0;
  Date date;
  Time time;
  std::string text;
};

}  // namespace

// The state both sides use, held by shared_ptr from the window object and from the thread's
// function, so it lasts as long as either needs it. The mutex guards what changes after the start;
// caption, id and the start time are set before the thread runs.
struct ServerWindow::Shared {
  std::mutex mutex;
  std::string caption;
  service::ServiceIdentity id;
  Date startDate = Date::today();
  Time startTime = Time::now();
  int logging = 1;           // 0 "No", 1 "Screen", 2 "Screen && Disk"
  std::deque<LogEntry> log;  // newest first
  std::string lastGet, lastPost;
  // Grows by one entry per port and is not reset by Clear.
  std::map<int, long long> pages;  // per portal's port
  long long shownPages = 0;        // the serving portal's count, as the window shows it
  // One redisplay waits at a time: a busy server does not queue a rebuilt list per request.
  std::atomic<bool> refreshPending{false};
};

namespace {

// The window itself, created and run on the window thread. Its fields are copies of the shared
// state, brought up to date by refresh(); nothing here may be touched from a server thread.
class ServerManager : public ui::WindowManager {
 public:
  ServerManager(ServerWindow::Shared& shared, const service::WindowThread::State& thread)
      : WindowManager("WebServer", window_), shared_(shared), thread_(thread) {
    setRememberPosition(false);
    // Controls go into their group as they are made.
    int group = 0;
    // Captures group by reference, so the same helper places later controls in the second group
    // once group is reassigned.
    auto in = [&group](ui::Control& c) -> ui::Control& {
      c.parent = group;
      return c;
    };
    group = window_.group("LoggingGroup", "Logging Group").id;
    // refresh() fills its cells in this column order; change both together.
    list_ =
        &in(window_.list("LogList", {{"Port", 30, 'R'}, {"Date", 45}, {"Time", 35}, {"Description", 200}}));
    in(window_.text("LASTGET", ui::Binding::local(lastGet_))).readOnly = true;
    in(window_.text("LASTPOST", ui::Binding::local(lastPost_))).readOnly = true;
    in(window_.prompt("LogPrompt", "Log:"));
    log_ = &in(window_.option("ENABLELOGGING", "", ui::Binding::local(logging_)));
    window_.radio(*log_, "LogNo", "No", "0");
    window_.radio(*log_, "LogScreen", "Screen", "1");
    window_.radio(*log_, "LogDisk", "Screen && Disk", "2");
    clear_ = &in(window_.button("Clear", "Clear"));
    in(window_.prompt("StartedPrompt", "Started At:"));
    in(window_.displayString("STARTDATE", ui::Binding::local(started_), "@s20"));
    in(window_.prompt("PagesPrompt", "Pages:"));
    in(window_.displayString("PAGESSERVED", ui::Binding::local(pages_), "@n14"));
    close_ = &in(window_.button("Close", "Close"));
    group = window_.group("ServiceGroup", " Service Options ").id;
    installStart_ = &in(window_.button("InstallStart", "Install && &Start As Service"));
    in(window_.string("InstallStartText",
                      "Installs this application as a Service, and Starts it in Service Mode"));
    install_ = &in(window_.button("Install", "&Install As Service"));
    in(window_.string("InstallText", "Installs this application as a Service."));
    remove_ = &in(window_.button("Remove", "&Remove Service"));
    in(window_.string(
        "RemoveText",
        "Removes this application from the service list, so that it won't run as a service in future."));
    closeServer_ = &in(window_.button("CloseServer", "Close"));
    in(window_.string("SwitchesText",
                      "You can use the buttons above to install or remove your application as a "
                      "Service."));
    in(window_.string("SwitchesText2", "Or you can use the following command line parameters:"));
    in(window_.string("SwitchIss", "/iss = Install and Start Service"));
    in(window_.string("SwitchIs", "/is = Install as a Service"));
    in(window_.string("SwitchRs", "/rs = Remove as as Service"));
    // Back to no group, so the Hide button stands outside both.
    group = 0;
    hide_ = &window_.button("Hide", "Hide This Window");
  }

 protected:
  int init() override {
    // A close asked for before the window opened ends here, without filling or opening it.
    if (thread_.closing.load()) return Level::Notify;
    // Before the base init, so the window has its values when it opens.
    refresh();
    return WindowManager::init();
  }

  // Close and refresh are posted from other threads and handled here on the window's own, which
  // makes it the place where their effects may touch controls.
  int takeEvent(const ui::Event& e) override {
    if (service::WindowThread::isClose(e)) closeWindow();
    if (service::WindowThread::isRefresh(e)) {
      refresh();
      window_.display();
    }
    return WindowManager::takeEvent(e);
  }

  int takeAccepted(ui::Control& c) override {
    if (&c == log_) {
      // Brings the chosen radio value into logging_ first; atoi then reads the new choice and not
      // the one before.
      window_.update(c);
      std::lock_guard lock(shared_.mutex);
      shared_.logging = std::atoi(logging_.c_str());
    } else if (&c == clear_) {
      {
        // This block ends before refresh() is called: refresh() locks the same mutex, which is not
        // recursive, so holding it there would hang the window. The page counts are kept.
        std::lock_guard lock(shared_.mutex);
        shared_.log.clear();
        shared_.lastGet.clear();
        shared_.lastPost.clear();
      }
      refresh();
      window_.display();
    } else if (&c == installStart_ || &c == install_ || &c == remove_) {
      const auto action = &c == remove_    ? service::ServiceAction::Remove
                          : &c == install_ ? service::ServiceAction::Install
                                           : service::ServiceAction::InstallAndStart;
      // Works on the installed unit through the identity given at construction; the copy now
      // running is not stopped here.
      const service::UnitResult r = service::changeUnit(shared_.id, action);
      ui::message(r.message, window_.title, r.ok ? Icon::Information : Icon::Exclamation);
    } else if (&c == closeServer_) {
      // Ends the whole program, unlike the Close and Hide buttons, which end the window alone.
      service::StopSignal::request();
      closeWindow();
    } else if (&c == close_ || &c == hide_) {
      closeWindow();  // the program runs on
    }
    return Level::Benign;
  }

  // Selecting a row shows its full kept text in the GET or POST field, since the list cell holds a
  // shortened one. This changes the window's copy alone, so the next refresh puts the latest
  // request back.
  int takeNewSelection(ui::Control& c, const ui::Event& e) override {
    if (&c == list_) {
      std::lock_guard lock(shared_.mutex);
      // The row indexes the shared log, newest first; no selection or a row past its end changes
      // nothing.
      if (e.row >= 0 && static_cast<std::size_t>(e.row) < shared_.log.size()) {
        const std::string& text = shared_.log[static_cast<std::size_t>(e.row)].text;
        (upper(text.substr(0, 3)) == "POS" ? lastPost_ : lastGet_) = text;
        window_.display();
      }
    }
    return WindowManager::takeNewSelection(c, e);
  }

 private:
  // Rebuilds all the window's copies from the shared state under one lock, so counts, texts and
  // rows belong to the same moment. The caller redraws.
  void refresh() {
    std::lock_guard lock(shared_.mutex);
    // Cleared under the lock and before the copying. A request recorded after this copy then finds
    // false and posts again; clearing it after the lock was released could lose that last redraw.
    shared_.refreshPending.store(false);
    window_.title = shared_.caption;
    lastGet_ = shared_.lastGet;
    lastPost_ = shared_.lastPost;
    logging_ = std::to_string(shared_.logging);
    started_ = formatDate(shared_.startDate, "@D1") + " " + formatTime(shared_.startTime, "@T1");
    pages_ = shared_.shownPages;
    ui::ListModel& model = window_.listOf(*list_);
    model.rows.clear();
    for (const LogEntry& entry : shared_.log) {
      ui::ListRow row;
      row.cells = {{format(entry.port, "@n6")},
                   {formatDate(entry.date, "@D17B")},
                   {formatTime(entry.time, "@T4B")},
                   {std::string(utf8Cut(entry.text, 255))}};
      model.rows.push_back(std::move(row));
    }
    // Told once, after the last row, so the list is not redrawn from a half-built model.
    model.changed();
  }

  ui::Window window_;
  ServerWindow::Shared& shared_;
  const service::WindowThread::State& thread_;
  // Bound to the controls by ui::Binding::local, so they must live as long as window_ is in use.
  std::string lastGet_, lastPost_, logging_ = "1", started_;
  long long pages_ = 0;
  // Pointers to controls that belong to window_; events are matched to buttons by comparing these
  // addresses.
  ui::Control* list_ = nullptr;
  ui::Control* log_ = nullptr;
  ui::Control* clear_ = nullptr;
  ui::Control* close_ = nullptr;
  ui::Control* installStart_ = nullptr;
  ui::Control* install_ = nullptr;
  ui::Control* remove_ = nullptr;
  ui::Control* closeServer_ = nullptr;
  ui::Control* hide_ = nullptr;
};

}  // namespace

// Caption and identity are stored before the thread starts, which is why no lock is taken here.
// The thread's function holds its own reference to the shared state and builds the manager on the
// thread that will run it.
ServerWindow::ServerWindow(std::string caption, service::ServiceIdentity id, ui::EventSource* source)
    : shared_(std::make_shared<Shared>()) {
  shared_->caption = std::move(caption);
  shared_->id = std::move(id);
  thread_ = std::make_unique<service::WindowThread>(
      [shared = shared_](const service::WindowThread::State& thread) {
        ServerManager manager(*shared, thread);
        manager.run();
      },
      source);
}

ServerWindow::~ServerWindow() { thread_.reset(); }

// Called on server threads, so it does no drawing: it records under the lock and leaves the rest
// to the window thread.
void ServerWindow::request(int port, const std::string& text) {
  {
    std::lock_guard lock(shared_->mutex);
    // The window shows the count of the port served last: after three requests on 8080 and one on
    // 8081 it shows 1, and 4 after the next on 8080.
    shared_->shownPages = ++shared_->pages[port];
    const std::string kept(utf8Cut(text, kTextLimit));
    // "POST /login" goes to lastPost and any other method, such as "HEAD /", to lastGet. A text
    // under four characters changes neither.
    if (kept.size() >= 4) (upper(kept.substr(0, 4)) == "POST" ? shared_->lastPost : shared_->lastGet) = kept;
    // With logging at 0 the log stays as it is, while counts and last texts go on. New entries go
    // in front and the oldest fall off the back beyond kLogEntries.
    if (shared_->logging > 0) {
      shared_->log.push_front({port, Date::today(), Time::now(), kept});
      while (shared_->log.size() > kLogEntries) shared_->log.pop_back();
    }
  }
  // Of fifty requests arriving before the window thread gets to refresh, the first finds false and
  // posts; the others find true and add no event. Done after the lock is released, so the woken
  // window need not wait for this thread.
  if (!shared_->refreshPending.exchange(true)) thread_->post(service::WindowThread::kRefresh);
}

bool ServerWindow::closed() const { return thread_->closed(); }

}  // namespace vok::portal
