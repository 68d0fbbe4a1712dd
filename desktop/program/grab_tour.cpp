/*
 * Walks the running program through a series of screens from a repeating GUI timer. The handler is
 * a small state machine: a tick returns early while the current step's screen is not ready;
 * otherwise it saves the picture, triggers whatever brings up the next screen and moves on. The
 * jobs list and the job form run on procedure threads of their own and report their end through
 * shared flags, so a step need not wait for a window that will not come.
 */
#include "desktop/program/grab_tour.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <memory>

#include "dictionary/tables/inv.h"
#include "jobs/booking/windows/booking_windows.h"
#include "jobs/despatch/joblists/job_list_windows.h"
#include "platform/db/statement.h"
#include "platform/qt/qt_renderer.h"
#include "platform/ui/procedure_thread.h"
#include "platform/ui/request.h"

namespace vok::desktop {

namespace {

// The whole screen (popup menus included) where the platform has one, else the frame.
void save(qt::QtRenderer& renderer, const RendererOptions& options, const char* name) {
  QPixmap picture;
  if (QScreen* screen = QGuiApplication::primaryScreen()) picture = screen->grabWindow(0);
  // A null or very narrow picture counts as a failed screen grab, and the frame draws itself
  // instead.
  if (picture.isNull() || picture.width() < 50) picture = renderer.frame().grab();
  const QString path = QString::fromStdString(options.grabFolder) + "/" + name;
  if (!picture.save(path)) std::fprintf(stderr, "voksql: cannot save %s\n", qPrintable(path));
}

void typeInto(QWidget* w, const std::string& text) {
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    // The insert replaces the selection, so text already in the field does not end up in front of
    // the new text.
    edit->selectAll();
    edit->insert(QString::fromStdString(text));
    edit->setModified(true);
  }
}

void click(QWidget* w) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) b->click();
}

// The newest job, shown in the standard job form (read only).
void showNewestJob() {
  db::Statement st;
  long long jobNo = 0;
  // On an empty table MAX still returns one row, holding null; that becomes 0 and is caught below.
  if (st.run("SELECT MAX(JOB_NO) FROM inv") && st.fetch()) jobNo = st.integer(1).value_or(0);
  st.closeCursor();
  if (jobNo <= 0) {
    std::fprintf(stderr, "voksql: no booked job to show\n");
    return;
  }
  // The lookup takes its key from the record, so the number is set after clearing, not before.
  INV = {};
  INV.JOB_NO = static_cast<std::uint32_t>(jobNo);
  if (ACCESS_INV.tryFetch(dict::INV_Record::JOB_NO_KEY) != 0) return;
  GLOBALREQUEST = ui::request::View;
  UPDATEINVSTD();
}

struct Tour {
  int step = 0;
  int ticks = 0;
  ui::ProcedureThread list;
  ui::ProcedureThread job;
  // Set on a procedure thread and read on the GUI thread, hence atomic; shared ownership lets the
  // flag outlive whichever side ends first.
  std::shared_ptr<std::atomic<bool>> listDone = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<bool>> jobDone = std::make_shared<std::atomic<bool>>(false);
  qt::WindowView* form = nullptr;
};

}  // namespace

void startGrabTour(qt::QtRenderer& renderer, const RendererOptions& options) {
  auto* timer = new QTimer(&renderer);
  auto tour = std::make_shared<Tour>();
  // The handler runs after this function has returned, so it holds its own copy of the options and
  // a share of the tour. The renderer is held by reference and must outlive the timer, which it
  // owns.
  QObject::connect(timer, &QTimer::timeout, &renderer, [&renderer, options, timer, tour] {
    Tour& t = *tour;
    // The count restarts with every step, so the limit is per step: 600 ticks of 100 ms, about a
    // minute.
    if (++t.ticks > 600) {
      std::fprintf(stderr, "voksql: the tour gave up at step %d\n", t.step);
      timer->stop();
      renderer.frame().close();
      return;
    }
    qt::WindowView* login = renderer.window("Login");
    qt::WindowView* frame = renderer.frameWindow();
    switch (t.step) {
      case 0:  // the login window, once it has been drawn
        if (!login || t.ticks < 5) return;
        save(renderer, options, "1-login.png");
        typeInto(login->widget("Login"), options.grabLogin);
        typeInto(login->widget("Password"), options.grabPassword);
        click(login->widget("OK"));
        break;
      case 1:  // the frame after the login, with its menus usable
        if (login || !frame || !renderer.frame().menuBar()->isEnabled() ||
            !renderer.menus().menu("Working") || !renderer.frame().windowTitle().contains('('))
          return;
        if (t.ticks < 5) return;
        save(renderer, options, "2-frame.png");
        // The menu is only opened here; its picture is taken in the next step, after the event
        // loop has had time to draw it.
        renderer.frame().menuBar()->setActiveAction(renderer.menus().menu("Working")->menuAction());
        break;
      case 2:  // the open menu
        if (t.ticks < 5) return;
        save(renderer, options, "3-frame-menu.png");
        renderer.menus().menu("Working")->hide();
        t.list = ui::start([done = t.listDone] {
          BrowseINVmain_STD();
          *done = true;
        });
        break;
      case 3: {  // the jobs list, showing the jobs in operations
        qt::WindowView* list = nullptr;
        for (qt::WindowView* v : renderer.windows())
          if (v != frame &&
              (v->snapshot().procedure == "BrowseINVmain_STD" || v->snapshot().title == "Jobs File"))
            list = v;
        // If the list's thread has ended without a window being found, the tour goes on without
        // this picture.
        if (!list && !t.listDone->load()) return;
        if (list && t.ticks < 10) return;
        if (list) save(renderer, options, "4-jobs-list.png");
        t.job = ui::start([done = t.jobDone] {
          showNewestJob();
          *done = true;
        });
        break;
      }
      case 4:  // the job form
        for (qt::WindowView* v : renderer.windows())
          if (v != frame && v->snapshot().procedure.find("INV") != std::string::npos) t.form = v;
        if (!t.form && !t.jobDone->load()) return;
        if (t.form && t.ticks < 10) return;
        if (t.form) save(renderer, options, "5-job-form.png");
        // Closing the main window ends every window, the frame last, and so the program.
        timer->stop();
        renderer.frame().close();
        break;
    }
    // Reached only by a step that has finished; a waiting step returns earlier and keeps its tick
    // count.
    ++t.step;
    t.ticks = 0;
  });
  timer->start(100);
}

}  // namespace vok::desktop
