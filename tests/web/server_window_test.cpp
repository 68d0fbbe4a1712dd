// The portal program's window, driven headless: the request log (newest first, 500 at
// most), the GET and POST boxes, the log option, Clear, picking a logged request, the
// service buttons and the two ways to close it.
#include "web/program/window/server_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/service/stop_signal.h"
#include "platform/ui/scripted_event_source.h"
#include "platform/ui/window.h"

using namespace vok;
using namespace std::chrono_literals;

namespace {

const service::ServiceIdentity kId{"vok2web", "vok2web", "vok2web"};

// Polls until the window reports itself closed. The limit is measured on the steady clock, so a
// change of the system time can't shorten or stretch it. False means it was still open after the
// limit.
bool closesWithin(const portal::ServerWindow& w, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!w.closed()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::yield();
  }
  return true;
}

const ui::ListModel& logList(ui::Window& w) { return w.listOf(w["LogList"]); }

// The script is written out in full first and handed to the window at construction. Requests made
// in one check are looked at only in a later one, after waitPosted.
TEST(ServerWindowTest, RequestsAreCountedShownAndLogged) {
  // The stop request outlives a single test, so one left by an earlier test would fail the last
  // expectations here.
  service::StopSignal::reset();
  ui::ScriptedEventSource script;
  std::atomic<portal::ServerWindow*> window{nullptr};
  // A check may run before the test's thread has stored the window's address, so this waits for
  // the pointer instead of reading a null one.
  auto server = [&]() -> portal::ServerWindow& {
    while (!window.load()) std::this_thread::yield();
    return *window.load();
  };
  script
      .check([&](ui::Window& w) {
        EXPECT_EQ(w.title, "vok2web interface started at 07:00:00");
        for (int i = 1; i <= 501; ++i) server().request(8888, "GET /page" + std::to_string(i));
        server().request(8881, "POST /Agent_LoginForm");
        server().request(8888, "GE");  // too short for either box, still logged
      })
      .waitPosted(10s)
      .check([](ui::Window& w) {
        const auto& list = logList(w);
        ASSERT_EQ(list.rows.size(), 500u) << "the oldest entries are pushed out";
        EXPECT_EQ(list.rows[0].cells[3].text, "GE");
        EXPECT_EQ(list.rows[1].cells[0].text, " 8,881");
        EXPECT_EQ(list.rows[1].cells[3].text, "POST /Agent_LoginForm");
        // 503 requests went in: 501 pages, the POST and "GE". From row 2 down, row k holds page
        // 503 - k, so row 499 is page 4 and pages 1 to 3 are gone.
        EXPECT_EQ(list.rows[499].cells[3].text, "GET /page4");
        // "GE" came later on the same port but left this box alone.
        EXPECT_EQ(w["LASTGET"].value, "GET /page501");
        EXPECT_EQ(w["LASTPOST"].value, "POST /Agent_LoginForm");
        // 501 pages plus "GE" on port 8888 make 502; the POST on 8881 is not in it. Comparing
        // positions lets the number be padded with leading blanks.
        EXPECT_EQ(w["PAGESSERVED"].value.find_first_not_of(' '), w["PAGESSERVED"].value.find("502"))
            << "the serving portal's own count: " << w["PAGESSERVED"].value;
      })
      .choose("LogList", 1)
      .check([](ui::Window& w) { EXPECT_EQ(w["LASTPOST"].value, "POST /Agent_LoginForm"); })
      .choose("LogList", 2)
      .check([](ui::Window& w) { EXPECT_EQ(w["LASTGET"].value, "GET /page501"); })
      .type("ENABLELOGGING", "0")
      .check([&](ui::Window&) { server().request(8888, "POST /LoginForm"); })
      .waitPosted(10s)
      .check([](ui::Window& w) {
        EXPECT_EQ(logList(w).rows.size(), 500u) << "\"No\" logs nothing";
        // The list was already full, so its size would stay 500 even if the request were logged;
        // the unchanged top row is what shows it was not.
        EXPECT_EQ(logList(w).rows[0].cells[3].text, "GE");
        EXPECT_EQ(w["LASTPOST"].value, "POST /LoginForm") << "the boxes still change";
      })
      .press("Clear")
      .check([](ui::Window& w) {
        EXPECT_TRUE(logList(w).rows.empty());
        EXPECT_EQ(w["LASTGET"].value, "");
        EXPECT_EQ(w["LASTPOST"].value, "");
      })
      .press("Hide This Window");
  {
    // Declared in an inner block so that the window is destroyed before the script's results are
    // read.
    portal::ServerWindow w("vok2web interface started at 07:00:00", kId, &script);
    window = &w;
    ASSERT_TRUE(closesWithin(w, 60s));
  }
  EXPECT_FALSE(service::StopSignal::requested()) << "hiding leaves the server running";
  EXPECT_TRUE(script.finished());
  // The streamed message is evaluated only when the expectation fails, so front() is not called on
  // an empty list.
  EXPECT_TRUE(script.problems().empty()) << script.problems().front();
}

TEST(ServerWindowTest, ServiceButtonsInstallAndRemoveTheUnitAndCloseStopsTheServer) {
  service::StopSignal::reset();
  // The process id keeps test runs at the same time out of each other's folder.
  const auto units = std::filesystem::temp_directory_path() / ("vok_units_" + std::to_string(::getpid()));
  std::filesystem::create_directories(units);
  // Set before the window exists, so the unit is written to and removed from the test's own
  // folder.
  setenv("VOK_SYSTEMD_UNIT_DIR", units.c_str(), 1);
  setenv("VOK_SYSTEMCTL", "none", 1);
  const auto unit = units / "vok2web.service";
  ui::ScriptedEventSource script;
  script.answerAlways("vok2web interface started at 07:00:00", 1)
      .press("Install && &Start As Service")
      .check([&](ui::Window&) { EXPECT_TRUE(std::filesystem::exists(unit)); })
      .press("&Remove Service")
      .check([&](ui::Window&) { EXPECT_FALSE(std::filesystem::exists(unit)); })
      .press("CloseServer");
  {
    portal::ServerWindow w("vok2web interface started at 07:00:00", kId, &script);
    ASSERT_TRUE(closesWithin(w, 60s));
  }
  EXPECT_TRUE(service::StopSignal::requested()) << "the service group's Close ends the program";
  EXPECT_TRUE(script.problems().empty()) << script.problems().front();
  // Clears the request this test caused, so later tests in the same process don't start with it.
  service::StopSignal::reset();
  std::filesystem::remove_all(units);
}

}  // namespace
