// vokqtdemo: shows the service list (and, from it, the service form) in the Qt renderer.
//
//   vokqtdemo [connection string] [--grab FOLDER]
//
// Without a connection string it takes VOK_TEST_ODBC with "{db}" replaced by
// VOK_DEMO_DB (default "vokdb"). With --grab it opens the form of the first service by
// itself, saves pictures of the frame with the list and with the form into FOLDER
// (vok-list.png, vok-form.png), and ends.
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "dictionary/library/vokglob.h"
#include "platform/core/heap_tuning.h"
#include "platform/db/connection.h"
#include "platform/qt/list_table.h"
#include "platform/qt/qt_renderer.h"
#include "platform/ui/message_window.h"
#include "platform/ui/procedure_thread.h"
#include "tests/ui/service_windows.h"

namespace {

std::string connectionFromEnvironment() {
  const char* pattern = std::getenv("VOK_TEST_ODBC");
  if (!pattern || !*pattern) return {};
  const char* db = std::getenv("VOK_DEMO_DB");
  std::string s = pattern;
  if (auto at = s.find("{db}"); at != std::string::npos) s.replace(at, 4, db && *db ? db : "vokdb");
  return s;
}

// Drives the demo for --grab: waits for the list, saves it, opens the form of the
// first row, saves it, then closes both windows.
void grabInto(vok::qt::QtRenderer& renderer, const QString& folder) {
  auto* timer = new QTimer(&renderer);
  auto step = std::make_shared<int>(0);
  auto waited = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, &renderer, [&renderer, folder, timer, step, waited] {
    if (++*waited > 300) {
      std::fprintf(stderr, "vokqtdemo: gave up waiting at step %d\n", *step);
      renderer.endAll();
      timer->stop();
      return;
    }
    auto* list = renderer.window("Service Codes");
    auto* form = renderer.window("Record Will Be Changed");
    auto click = [](vok::qt::WindowView* v, const char* name) {
      if (auto* b = qobject_cast<QPushButton*>(v->widget(name))) b->click();
    };
    switch (*step) {
      case 0:
        if (!list || list->list("List")->adapter().rowCount() == 0) return;
        renderer.frame().grab().save(folder + "/vok-list.png");
        click(list, "Change");
        break;
      case 1:
        if (!form) return;
        renderer.frame().grab().save(folder + "/vok-form.png");
        click(form, "Cancel");
        break;
      case 2:
        if (form || !list || !list->isEnabled()) return;
        click(list, "Close");
        timer->stop();
        break;
    }
    ++*step;
    *waited = 0;
  });
  timer->start(100);
}

}  // namespace

int main(int argc, char** argv) {
  vok::platform::tuneHeap();
  QApplication app(argc, argv);
  std::string connection;
  QString grab;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--grab" && i + 1 < argc)
      grab = QString::fromLocal8Bit(argv[++i]);
    else
      connection = a;
  }
  if (connection.empty()) connection = connectionFromEnvironment();
  if (connection.empty()) {
    std::fprintf(stderr,
                 "usage: vokqtdemo [connection string] [--grab FOLDER]\n"
                 "       (or set VOK_TEST_ODBC with {db} in it)\n");
    return 2;
  }
  {
    vok::db::Connection probe;
    if (!probe.connect(connection)) {
      std::fprintf(stderr, "vokqtdemo: cannot connect: %s\n", probe.lastError().describe().c_str());
      return 1;
    }
  }
  vok::db::Connection::setDefaultConnectionString(connection);
  // Messages of the error object and of the table objects of every procedure thread.
  vok::ui::installMessageWindows();
  vok::ui::installMessageWindows(&vok::dict::currentErrors());

  auto renderer = std::make_unique<vok::qt::QtRenderer>();
  renderer->install();
  renderer->frame().setWindowTitle(QStringLiteral("vok - services"));
  renderer->frame().show();
  app.setQuitOnLastWindowClosed(false);
  if (!grab.isEmpty()) {
    QDir().mkpath(grab);
    grabInto(*renderer, grab);
  }

  vok::ui::ProcedureThread thread = vok::ui::start([&app] {
    vok::test::BrowseSERVICE();
    QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
  });
  int rc = app.exec();
  // Anything still open ends as cancelled; later updates find no renderer and end too.
  renderer->endAll();
  renderer.reset();
  thread.join();
  return rc;
}
