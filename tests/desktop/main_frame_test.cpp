// The frame `Main` on the real database, driven headless: the halt flag, the login and
// the operator's identity, rights asked by the started procedures, the menu starting
// procedures on threads of their own, the user manual, and the refresh notifier and
// close-down server reaching the other running copies.
#include "desktop/frame/main_frame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "desktop/frame/frame_identity.h"
#include "desktop/frame/user_manual.h"
#include "dictionary/library/glo.h"
#include "dictionary/library/vokglob.h"
#include "dictionary/tables/branches.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/service.h"
#include "dictionary/tables/sysuser.h"
#include "maintenance/clients/client_windows.h"
#include "platform/net/close_down.h"
#include "platform/net/net_refresh.h"
#include "platform/net/peer_registry.h"
#include "platform/security/rights.h"
#include "platform/ui/document_opener.h"
#include "platform/ui/frame_menu.h"
#include "platform/ui/procedure_registry.h"
#include "platform/ui/procedure_thread.h"
#include "platform/ui/refresh_notifier.h"
#include "platform/ui/request.h"
#include "platform/ui/scripted_event_source.h"
#include "platform/ui/thread_context.h"
#include "platform/ui/window_manager.h"
#include "services/settings/settings_access.h"
#include "tests/desktop/frame_support.h"
#include "tests/net/net_wait.h"
#include "tests/ui/table_rows.h"
#include "tests/warehouse/warehouse_fixture.h"
#include "warehouse/stock/stock_windows.h"

using namespace vok;
using namespace vok::desktop;

static auto* const mainFrameTestEnv = ::testing::AddGlobalTestEnvironment(new test::UiDatabase("desk_frame"));

namespace {

class Frame : public test::FrameTest {
 protected:
  // The client file, started from the frame's menu, answers a script of its own.
  static std::shared_ptr<ui::ScriptedEventSource> scriptTheClientFile() {
    ui::registerPlainProcedure("BROWSECUSTFILE", [] { BROWSECUSTFILE(); });
    auto clients = std::make_shared<ui::ScriptedEventSource>();
    ui::setSourceFactory([clients] { return clients; });
    return clients;
  }
  // Runs the frame to its end, takes the client file's script away again, and checks that
  // both ran clean and the client file's script was played to its end.
  void runTheFrameWithTheClientFile(const ui::ScriptedEventSource& clients) {
    Main();
    ui::setSourceFactory(nullptr);
    ui::unregisterProcedure("BROWSECUSTFILE");

    expectCleanRun();
    EXPECT_TRUE(clients.finished());
    EXPECT_TRUE(clients.problems().empty()) << ::testing::PrintToString(clients.problems());
  }
};

// Points the forms' threads reach that the frame's script waits for: reaching one wakes
// the frame's thread, whose mailbox the frame's script notes before it opens a window.
class FormPoints {
 public:
  explicit FormPoints(ui::ScriptedEventSource& frame) : frame_(frame) {
    frame_.check([this](ui::Window&) { mailbox_ = ui::ThreadContext::current().sharedMailbox(); });
  }
  void reach(int point) {
    reached_ = point;
    if (mailbox_) mailbox_->wake();
  }
  int reached() const { return reached_; }
  // A step of the frame's script: it waits until the forms reached the point.
  void waitFor(int point, std::chrono::seconds limit = std::chrono::seconds(30)) {
    frame_.waitUntil(
        "the forms reached point " + std::to_string(point),
        [this, point](const ui::Window&) { return reached_.load() >= point; }, limit);
  }

 private:
  ui::ScriptedEventSource& frame_;
  std::shared_ptr<ui::Mailbox> mailbox_;
  std::atomic<int> reached_{0};
};

TEST_F(Frame, HaltFlagStopsTheStartWithItsMessage) {
  std::ofstream("VOK.INI") << "[Global]\nSystemHalt=Y\n";
  script.answer(kHaltMessage, Button::Ok);
  Main();
  ASSERT_EQ(script.messages().size(), 1u);
  EXPECT_EQ(script.messages()[0].caption, "Information");
  EXPECT_EQ(script.messages()[0].text,
            "The system is temporarily unavailable. Please see your system administrator.");
  EXPECT_EQ(script.messages()[0].icon, Icon::Exclamation);
  EXPECT_TRUE(script.opened().empty());
  EXPECT_TRUE(login.captions.empty());  // nobody is asked to log in
  EXPECT_TRUE(GLO.DBOWNER.empty());     // and no connection is made
  expectCleanRun();
}

TEST_F(Frame, WrongPasswordIsRefusedThenTheOperatorIsIdentified) {
  struct Case {
    const char* branchRow;  // the clerk's SYSUSER branch; null: no row
    const char* expectedBranch;
  } cases[] = {{"SYD", "SYD"}, {nullptr, ""}};
  for (const Case& c : cases) {
    test::emptyTables({"SYSUSER"});
    if (c.branchRow) {
      auto& db = db::Connection::forThread();
      ASSERT_TRUE(db.execute("INSERT INTO sysuser (LOGIN, NAME, BRANCH_ACCESS) VALUES ('clerk', 'Carl', ?)",
                             {db::Param(c.branchRow)}));
    }
    ui::ScriptedEventSource run;
    ui::setEventSource(&run);
    login.captions.clear();
    login.problems.clear();
    login.add("clerk", "not-the-password");
    login.add("clerk", test::kClerkPass);
    std::string title, branch, loginId, loginName;
    security::LoginHandle during = 0;
    run.check([&](ui::Window& w) {
      title = w.title;
      branch = GLO.LOGIN_BRANCH.clip();
      loginId = GLO.LOGIN_ID.clip();
      loginName = GLO.LOGIN_NAME.clip();
      during = security::appLoginHandle();
    });
    ui::chooseMenu(run, "E&xit");
    Main();
    ui::setEventSource(&script);

    ASSERT_EQ(login.problems.size(), 2u) << "the wrong password was refused and asked again";
    EXPECT_EQ(login.problems[0], "");
    EXPECT_NE(login.problems[1], "");
    EXPECT_EQ(login.captions[0], "VOKSQL | Main");
    EXPECT_EQ(title, operatorCaption(kDesignedCaption, "Carl Clerk", "clerk"));
    EXPECT_EQ(title, std::string(kDesignedCaption) + " - Carl Clerk (clerk)");
    EXPECT_EQ(loginId, "clerk");
    EXPECT_EQ(loginName, "Carl Clerk");
    EXPECT_EQ(branch, c.expectedBranch);
    EXPECT_NE(during, 0);
    EXPECT_EQ(security::appLoginHandle(), 0) << "logged out when the frame closed";
    EXPECT_FALSE(security::callerOf(during).has_value());
    EXPECT_TRUE(run.messages().empty()) << "no message, with or without a SYSUSER row";
    EXPECT_TRUE(run.problems().empty()) << ::testing::PrintToString(run.problems());
  }
}

TEST_F(Frame, CancelledLoginClosesTheFrame) {
  Main();  // the login window is cancelled at once
  EXPECT_EQ(login.captions.size(), 1u);
  EXPECT_EQ(script.opened().size(), 1u);
  EXPECT_EQ(script.closed().size(), 1u);
  EXPECT_EQ(security::appLoginHandle(), 0);
  expectCleanRun();
}

// A protected list: asks the login kit for the operator's rights before it opens.
class ClientList : public ui::WindowManager {
 public:
  ClientList() : WindowManager("BROWSECUSTFILE", w_), w_("Client File") {
    protect(ui::rightNameList({"Access"}));
    w_.button("Close", "Close");
  }

 private:
  ui::Window w_;
};

TEST_F(Frame, AMissingRightGivesAccessRestricted) {
  test::KitRights rights;
  ui::registerPlainProcedure("BROWSECUSTFILE", [] { ClientList().run(); });
  auto children = std::make_shared<ui::ScriptedEventSource>();
  children->answerAlways("AccessRestricted", Button::Ok);
  children->close();
  ui::setSourceFactory([children] { return children; });

  struct Case {
    bool granted;
    bool opens;
  } cases[] = {{false, false}, {true, true}};
  for (const Case& c : cases) {
    if (c.granted) {
      ASSERT_EQ(security::setRights(adminHandle, clerkId, "BROWSECUSTFILE", ui::kAccessRight),
                security::KitStatus::Ok);
    }
    ui::ScriptedEventSource run;
    ui::setEventSource(&run);
    login.add("clerk", test::kClerkPass);
    run.answerAlways("Access Restricted", Button::Ok);
    ui::chooseMenu(run, "Client File");
    ui::chooseMenu(run, "Login User Maintenance");  // the kit's own window: administrators only
    ui::chooseMenu(run, "Exit");
    std::size_t before = children->messages().size();
    Main();
    ui::setEventSource(&script);

    auto childMessages = children->messages();
    bool restricted = childMessages.size() > before && childMessages.back().caption == "AccessRestricted";
    EXPECT_EQ(restricted, !c.opens);
    auto titles = children->titles();
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "Client File"), c.opens ? 1 : 0);
    ASSERT_EQ(run.messages().size(), 1u);
    EXPECT_EQ(run.messages()[0].caption, "Access Restricted");
  }
  ui::setSourceFactory(nullptr);
  ui::unregisterProcedure("BROWSECUSTFILE");
}

struct Started {
  std::thread::id thread;
  std::string buffer;  // the SERVICE buffer as the procedure saw it
  std::string argument;
  int request = -1;
};

TEST_F(Frame, MenuItemsStartTheirProceduresOnNewThreadsWithTheirOwnBuffers) {
  struct Case {
    const char* item;
    const char* procedure;
    bool newThread;
    const char* argument;
  } cases[] = {
      {"Client File", "BROWSECUSTFILE", true, ""},
      {"Jobs Paid to Carriers", "BROWSEINV_CARRINV", true, "0"},
      {"Jobs by Driver", "BROWSEINVDRIVER_STD", true, "    "},
      {"Button:Client Complaints", "BROWSECUSTFILE_COMP", true, ""},
      {"Button:Job File", "BROWSEINVMAIN_STD", true, ""},
      {"Aged Debtors Report (aged by Month)", "PRINTAGEDDEBTORS2", false, ""},
  };
  std::mutex mutex;
  std::map<std::string, Started> seen;
  for (const char* name :
       {"BROWSECUSTFILE", "BROWSEINV_CARRINV", "BROWSEINVDRIVER_STD", "BROWSECUSTFILE_COMP",
        "BROWSEINVMAIN_STD", "PRINTAGEDDEBTORS2", "BROWSEINV_PACKID"})
    ui::registerProcedure(name, [&, name = std::string(name)](const std::string& argument) {
      std::lock_guard lock(mutex);
      seen[name] = {std::this_thread::get_id(), SERVICE.SERVICE.clip(), argument, GLOBALREQUEST};
    });

  login.add("admin", test::kAdminPass);
  script.check([](ui::Window&) {
    SERVICE.SERVICE = "FRAME";  // the frame thread's own buffer
    GLOBALREQUEST = 0;
  });
  for (const Case& c : cases) ui::chooseMenu(script, c.item);
  ui::chooseMenu(script, "BROWSEINV_PACKID");  // the site edition's item: hidden here
  ui::chooseMenu(script, "Button:Exit");
  Main();
  for (const Case& c : cases) ui::unregisterProcedure(c.procedure);
  ui::unregisterProcedure("BROWSEINV_PACKID");

  for (const Case& c : cases) {
    ASSERT_TRUE(seen.count(c.procedure)) << c.item;
    const Started& s = seen[c.procedure];
    EXPECT_EQ(s.thread != std::this_thread::get_id(), c.newThread) << c.item;
    EXPECT_EQ(s.buffer, c.newThread ? "" : "FRAME") << c.item;
    EXPECT_EQ(s.argument, c.argument) << c.item;
  }
  EXPECT_EQ(seen.count("BROWSEINV_PACKID"), 0u);
  EXPECT_EQ(security::appLoginHandle(), 0);
  expectCleanRun();
}

// Exit over a changed client form: the form asks its own question, once for each Exit.
// Cancel keeps the program open with the change on the form; Yes while an entry is
// refused keeps it open too, the refusal told again; Yes once the entry is mended saves
// the change through the form's own save, and the program closes.
TEST_F(Frame, ExitAsksEachChangedFormItsOwnQuestion) {
  test::emptyTables({"CUSTFILE", "CUSTFILE_AUDIT", "CUSTCONT", "RATEDATES"});
  test::exec(
      "INSERT INTO custfile (CLIENT_CODE, STATUS, NAME, BILLING_PER, REF_LEN, FUEL_SURCHARGE_FLAG, "
      "CREDIT_LIMIT) VALUES ('ACME', 'A', 'Acme', 'W', 1, 'C', 5000)");
  auto stored = [] {
    return test::rowsOf("SELECT NAME, CREDIT_LIMIT FROM custfile WHERE CLIENT_CODE = 'ACME'");
  };
  auto clients = scriptTheClientFile();
  // The frame waits for the form to reach each point before the next Exit.
  FormPoints points(script);
  auto reach = [&](int point) { points.reach(point); };

  clients->expectWindow("Client File")
      .chooseText("List", "ACME")
      .press("&Edit")
      .expectWindow("Changing a Client Record")
      .type("CST:NAME", "Acme Logistics")
      .type("CST:CREDIT_LIMIT", "1,5")
      .answer("Invalid Entry", Button::Ok)
      .check([&](ui::Window&) { reach(1); })
      .waitPosted(std::chrono::seconds(20))
      .answer("Save Record", Button::Cancel)
      .check([&](ui::Window& w) {
        EXPECT_EQ(clip(w["CST:NAME"].value), "Acme Logistics");
        reach(2);
      })
      .waitPosted(std::chrono::seconds(20))
      .answer("Save Record", Button::Yes)
      .answer("Invalid Entry", Button::Ok)
      .check([](ui::Window& w) {
        EXPECT_EQ(w.title, "Changing a Client Record");
        EXPECT_EQ(clip(w["CST:CREDIT_LIMIT"].value), "1,5");
      })
      .type("CST:CREDIT_LIMIT", "2500")
      .check([&](ui::Window&) { reach(3); })
      .waitPosted(std::chrono::seconds(20))
      .answer("Save Record", Button::Yes);

  login.add("admin", test::kAdminPass);
  ui::chooseMenu(script, "Client File");
  std::vector<std::vector<std::string>> storedWhileOpen;
  for (int point : {1, 2, 3}) {
    points.waitFor(point, std::chrono::seconds(20));
    ui::chooseMenu(script, "Button:Exit");
    if (point < 3)
      script.check([&](ui::Window& w) {
        EXPECT_EQ(w.title.rfind(kDesignedCaption, 0), 0u);  // the frame is still open
        storedWhileOpen.push_back(stored());
      });
  }
  runTheFrameWithTheClientFile(*clients);
  const std::vector<std::string> before = {"Acme|5000"};
  EXPECT_EQ(storedWhileOpen, (std::vector<std::vector<std::string>>{before, before}));
  EXPECT_EQ(stored(), (std::vector<std::string>{"Acme Logistics|2500"}));
  std::vector<std::string> asked;
  for (const auto& m : clients->messages())
    if (m.caption == "Save Record") {
      asked.push_back(m.text);
      EXPECT_EQ(m.buttons, Button::Yes | Button::No | Button::Cancel);
    }
  EXPECT_EQ(asked, std::vector<std::string>(3, "Do you want to save the changes to this record?"));
  EXPECT_TRUE(script.messages().empty());  // the frame itself asks nothing
  EXPECT_EQ(security::appLoginHandle(), 0);
}

// Exit over two changed forms on two threads, the stock-in line started first and the
// client form last, with the clerk's click leaving the client list in front of its form:
// each form comes to the front before its question and stays there after No or Cancel.
// The client form's only change is an entry it refused, which is asked about too.
TEST_F(Frame, ExitAsksEachFormInFrontOfItAndLeavesItThere) {
  test::wh::seedMasters();
  test::emptyTables({"CUSTFILE_AUDIT", "CUSTCONT", "RATEDATES"});
  SET_CONFIG_VALUE("Warehouse Interface", "Y");
  auto stock = std::make_shared<ui::ScriptedEventSource>();
  auto clients = std::make_shared<ui::ScriptedEventSource>();
  ui::registerPlainProcedure("STOCKINTOWAREHOUSE", [stock] {
    ui::setEventSource(stock.get());
    StockIntoWarehouse();
  });
  ui::registerPlainProcedure("BROWSECUSTFILE", [clients] {
    ui::setEventSource(clients.get());
    BROWSECUSTFILE();
  });
  FormPoints points(script);
  auto reach = [&](int point) { points.reach(point); };
  auto waitFor = [&](int point) { points.waitFor(point); };
  std::vector<std::string> frontAfter;  // the window in front once each answer was taken
  auto noteFront = [&](int point) {
    return [&, point](ui::Window&) {
      frontAfter.push_back(ui::ScriptedEventSource::frontWindow());
      reach(point);
    };
  };

  stock->expectWindow("Stock Into Warehouse Orders")
      .press("Add Order")
      .expectWindow("Record Will Be Added")
      .type("ORD:CUSTFILE_CODE", "ACME")
      .type("ORD:WAREHOUSE_CODE", "MEL")
      .type("ORD:ORDER_NUMBER", "PO9")
      .press("OK")
      .expectWindow("Stock Into Warehouse Orders")
      .press("Add Product")
      .expectWindow("Record Will Be Added")
      .type("ORDI:PRODUCT_CODE", "U1")
      .type("ORDI:UNITS_RECV", "15")
      .check([&](ui::Window&) { reach(1); })
      .waitPosted(std::chrono::seconds(60))  // the first Exit
      .answer("Are you sure you want to cancel?", Button::No)
      .check(noteFront(3))
      .waitPosted(std::chrono::seconds(60))  // the second Exit
      .answer("Are you sure you want to cancel?", Button::Yes);
  clients->expectWindow("Client File")
      .chooseText("List", "ACME")
      .press("&Edit")
      .expectWindow("Changing a Client Record")
      .type("CST:CREDIT_LIMIT", "1,5")
      .answer("Invalid Entry", Button::Ok)
      .clickWindow("Client File")
      .check([&](ui::Window&) { reach(2); })
      .waitPosted(std::chrono::seconds(60))  // the second Exit, once the stock-in windows closed
      .answer("Save Record", Button::Cancel)
      .check(noteFront(4))
      .waitPosted(std::chrono::seconds(60))  // the third Exit
      .answer("Save Record", Button::No);

  login.add("admin", test::kAdminPass);
  ui::chooseMenu(script, "Stock Into Warehouse");
  waitFor(1);
  ui::chooseMenu(script, "Client File");
  waitFor(2);
  for (int point : {3, 4}) {
    ui::chooseMenu(script, "Button:Exit");
    waitFor(point);
  }
  ui::chooseMenu(script, "Button:Exit");
  Main();
  ui::unregisterProcedure("STOCKINTOWAREHOUSE");
  ui::unregisterProcedure("BROWSECUSTFILE");

  expectCleanRun();
  for (const auto* source : {stock.get(), clients.get()}) {
    EXPECT_TRUE(source->finished());
    EXPECT_TRUE(source->problems().empty()) << ::testing::PrintToString(source->problems());
  }
  auto asked = [](const ui::ScriptedEventSource& source) {
    std::vector<std::string> out;
    for (const auto& m : source.messages())
      if (m.caption != "Invalid Entry") out.push_back(m.caption + " over " + m.over);
    return out;
  };
  EXPECT_EQ(asked(*stock), std::vector<std::string>(2, "Changes will be lost! over Record Will Be Added"));
  EXPECT_EQ(asked(*clients), std::vector<std::string>(2, "Save Record over Changing a Client Record"));
  EXPECT_EQ(frontAfter, (std::vector<std::string>{"Record Will Be Added", "Changing a Client Record"}));
  EXPECT_EQ(test::rowsOf("SELECT COUNT(*) FROM orders_in"), std::vector<std::string>{"0"});
  EXPECT_EQ(test::rowsOf("SELECT CREDIT_LIMIT FROM custfile WHERE CLIENT_CODE = 'ACME'"),
            std::vector<std::string>{"0"});
  EXPECT_TRUE(script.messages().empty());
}

// Another clerk's program: its transaction holds the client's row until it is let go,
// or a minute passed.
class OtherProgramHoldsTheRow {
 public:
  OtherProgramHoldsTheRow() {
    thread_ = std::thread([this] {
      db::Connection c;
      bool held = c.connect(db::Connection::defaultConnectionString()) && c.begin() &&
                  c.execute("SELECT NAME FROM custfile WHERE CLIENT_CODE = 'ACME' FOR UPDATE");
      std::unique_lock lock(m_);
      locked_ = held;
      answered_ = true;
      cv_.notify_all();
      cv_.wait_for(lock, std::chrono::minutes(1), [this] { return release_; });
      lock.unlock();
      c.rollback();
    });
  }
  ~OtherProgramHoldsTheRow() {
    letGo();
    thread_.join();
  }
  bool holding() {
    std::unique_lock lock(m_);
    cv_.wait_for(lock, std::chrono::seconds(30), [this] { return answered_; });
    return locked_;
  }
  void letGo() {
    std::lock_guard lock(m_);
    release_ = true;
    cv_.notify_all();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool answered_ = false, locked_ = false, release_ = false;
  std::thread thread_;
};

void putAcme() {
  test::emptyTables({"CUSTFILE", "CUSTFILE_AUDIT", "CUSTCONT", "RATEDATES"});
  test::exec(
      "INSERT INTO custfile (CLIENT_CODE, STATUS, NAME, BILLING_PER, REF_LEN, FUEL_SURCHARGE_FLAG, "
      "CREDIT_LIMIT) VALUES ('ACME', 'A', 'Acme', 'W', 1, 'C', 5000)");
}

// Exit while the clerk is still typing in an entry (the name, not left yet): the text is
// taken as the form's change, so the form asks its question; Cancel keeps the program
// open with the text on the form, Yes at the next Exit saves it.
TEST_F(Frame, ExitTakesTextBeingTypedAsAChange) {
  putAcme();
  auto clients = scriptTheClientFile();
  FormPoints points(script);
  std::string shownAfterCancel;
  clients->expectWindow("Client File")
      .chooseText("List", "ACME")
      .press("&Edit")
      .expectWindow("Changing a Client Record")
      .typeWithoutLeaving("CST:NAME", "Acme Logistics")
      .check([&](ui::Window&) { points.reach(1); })
      .waitPosted(std::chrono::seconds(20))
      .answer("Save Record", Button::Cancel)
      .check([&](ui::Window& w) {
        shownAfterCancel = w.title + ": " + clip(w["CST:NAME"].value);
        points.reach(2);
      })
      .waitPosted(std::chrono::seconds(20))
      .answer("Save Record", Button::Yes);

  login.add("admin", test::kAdminPass);
  ui::chooseMenu(script, "Client File");
  points.waitFor(1);
  ui::chooseMenu(script, "Button:Exit");
  points.waitFor(2);
  ui::chooseMenu(script, "Button:Exit");
  runTheFrameWithTheClientFile(*clients);
  EXPECT_EQ(shownAfterCancel, "Changing a Client Record: Acme Logistics");
  EXPECT_EQ(test::rowsOf("SELECT NAME FROM custfile WHERE CLIENT_CODE = 'ACME'"),
            std::vector<std::string>{"Acme Logistics"});
  EXPECT_EQ(security::appLoginHandle(), 0);
}

const char* const kBusyClientForm =
    "\"Changing a Client Record\" is busy and cannot close yet.|Retry waits for it; Cancel keeps the program "
    "open.";

// Another clerk's program holds the client's row, so the form's save waits on it when
// Exit comes: the frame names the busy window, Retry waits on, Cancel calls the Exit off.
// The busy form then saves and its list stays open; the next Exit closes the program.
TEST_F(Frame, ExitNamesAWindowThatIsBusyAndMayBeCalledOff) {
  putAcme();
  OtherProgramHoldsTheRow other;
  ASSERT_TRUE(other.holding());

  auto clients = scriptTheClientFile();
  FormPoints points(script);
  auto reach = [&](int point) { points.reach(point); };
  clients->expectWindow("Client File")
      .chooseText("List", "ACME")
      .press("&Edit")
      .expectWindow("Changing a Client Record")
      .type("CST:NAME", "Acme Logistics")
      .check([&](ui::Window&) { reach(1); })
      .press("&OK")  // waits on the other program's lock
      .expectWindow("Client File")
      .check([&](ui::Window&) { reach(2); })
      .waitPosted(std::chrono::seconds(60));

  login.add("admin", test::kAdminPass);
  ui::chooseMenu(script, "Client File");
  points.waitFor(1);  // the form is changed
  ui::chooseMenu(script, "Button:Exit");
  script.answer("Closing the Program", Button::Retry).answer("Closing the Program", Button::Cancel);
  std::vector<std::string> stillOpen;
  script.check([&](ui::Window& w) {
    stillOpen.push_back(w.title);
    other.letGo();
  });
  points.waitFor(2);  // the form saved
  ui::chooseMenu(script, "Button:Exit");
  runTheFrameWithTheClientFile(*clients);
  ASSERT_EQ(stillOpen.size(), 1u);
  EXPECT_EQ(stillOpen[0].rfind(kDesignedCaption, 0), 0u);  // the frame stayed open
  const auto said = script.messages();
  ASSERT_EQ(said.size(), 2u);
  for (const auto& m : said) {
    EXPECT_EQ(m.text, kBusyClientForm);
    EXPECT_EQ(m.buttons, Button::Retry | Button::Cancel);
  }
  EXPECT_EQ(test::rowsOf("SELECT NAME FROM custfile WHERE CLIENT_CODE = 'ACME'"),
            std::vector<std::string>{"Acme Logistics"});
  EXPECT_EQ(security::appLoginHandle(), 0);
}

// The frame's operator, who looks at the program once before answering a message.
class LooksBeforeAnswering : public ui::ScriptedEventSource {
 public:
  std::function<void()> look;
  unsigned message(const ui::MessageRequest& r) override {
    if (look) std::exchange(look, nullptr)();
    return ScriptedEventSource::message(r);
  }
};

// The other program lets the row go while the frame names the busy form, and the form
// saves and closes before the operator answers: Cancel still keeps the program open, and
// the client list under the form with it, until the next Exit. The form is busy either
// before it came to the Exit (its OK was pressed first) or in answering it (Yes to its
// question saves), and is named either way.
TEST_F(Frame, ExitCalledOffStaysOffWhenTheBusyFormFinishesMeanwhile) {
  struct Case {
    const char* name;
    bool okFirst;
  } cases[] = {{"saving as Exit came", true}, {"saving for Exit", false}};
  ui::registerPlainProcedure("BROWSECUSTFILE", [] { BROWSECUSTFILE(); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    putAcme();
    OtherProgramHoldsTheRow other;
    ASSERT_TRUE(other.holding());
    auto clients = std::make_shared<ui::ScriptedEventSource>();
    ui::setSourceFactory([clients] { return clients; });
    LooksBeforeAnswering run;
    ui::setEventSource(&run);
    FormPoints points(run);
    auto reach = [&](int point) { points.reach(point); };
    clients->expectWindow("Client File")
        .chooseText("List", "ACME")
        .press("&Edit")
        .expectWindow("Changing a Client Record")
        .type("CST:NAME", "Acme Logistics")
        .check([&](ui::Window&) { reach(1); });
    if (c.okFirst)
      clients->press("&OK");  // waits on the other program's lock
    else
      clients->waitPosted(std::chrono::seconds(60)).answer("Save Record", Button::Yes);  // waits on it too
    clients->expectWindow("Client File")
        .check([&](ui::Window&) { reach(2); })  // the form saved, the list takes input again
        .waitPosted(std::chrono::seconds(60));  // the second Exit

    // While the message shows, the row is let go and the list comes back to its operator.
    bool listBack = false;
    run.look = [&] {
      other.letGo();
      listBack = test::waitUntil([&] { return points.reached() >= 2; }, 30000);
    };
    login.add("admin", test::kAdminPass);
    ui::chooseMenu(run, "Client File");
    points.waitFor(1);
    ui::chooseMenu(run, "Button:Exit");
    run.answer("Closing the Program", Button::Cancel);
    std::vector<std::string> stillOpen;
    run.check([&](ui::Window& w) { stillOpen.push_back(w.title); });
    ui::chooseMenu(run, "Button:Exit");
    Main();
    ui::setEventSource(&script);
    ui::setSourceFactory(nullptr);

    EXPECT_TRUE(listBack);
    EXPECT_TRUE(run.finished());
    EXPECT_TRUE(run.problems().empty()) << ::testing::PrintToString(run.problems());
    EXPECT_TRUE(clients->finished());
    EXPECT_TRUE(clients->problems().empty()) << ::testing::PrintToString(clients->problems());
    EXPECT_EQ(stillOpen.size(), 1u);
    for (const auto& title : stillOpen) EXPECT_EQ(title.rfind(kDesignedCaption, 0), 0u);  // the frame stayed
    const auto said = run.messages();
    EXPECT_EQ(said.size(), 1u);
    for (const auto& m : said) EXPECT_EQ(m.text, kBusyClientForm);
    EXPECT_EQ(test::rowsOf("SELECT NAME FROM custfile WHERE CLIENT_CODE = 'ACME'"),
              std::vector<std::string>{"Acme Logistics"});
    EXPECT_EQ(security::appLoginHandle(), 0);
  }
  ui::unregisterProcedure("BROWSECUSTFILE");
  expectCleanRun();
}

class RecordingOpener : public ui::DocumentOpener {
 public:
  bool open(const std::filesystem::path& p) override {
    opened.push_back(p);
    return true;
  }
  std::vector<std::filesystem::path> opened;
};

TEST_F(Frame, TheUserManualOpensOnlyWhenTheFileIsThere) {
  RecordingOpener opener;
  ui::setDocumentOpener(&opener);
  for (bool present : {false, true}) {
    if (present) std::ofstream(kManualFile) << "manual";
    ui::ScriptedEventSource run;
    ui::setEventSource(&run);
    login.add("admin", test::kAdminPass);
    run.answerAlways("The user manual cannot be found", Button::Ok);
    ui::chooseMenu(run, "User Manual");
    ui::chooseMenu(run, "Exit");
    Main();
    ui::setEventSource(&script);
    EXPECT_EQ(opener.opened.size(), present ? 1u : 0u);
    EXPECT_EQ(run.messages().size(), present ? 0u : 1u);
  }
  ui::setDocumentOpener(nullptr);
  ASSERT_EQ(opener.opened.size(), 1u);
  EXPECT_EQ(std::filesystem::canonical(opener.opened[0]),
            std::filesystem::canonical(scratch.path() / kManualFile));
}

TEST_F(Frame, RefreshListsAndTheCloseDownServerReachTheOtherCopies) {
  net::NetRefresh other;  // a second running copy
  ASSERT_TRUE(other.start("VOKSQL", test::loopback()));
  login.add("admin", test::kAdminPass);
  std::uint64_t before = 0, afterOwn = 0;
  bool otherGotIt = false, thisGotTheirs = false;
  std::vector<net::Peer> closeDownPeers;
  bool described = false;
  std::size_t refreshPeers = 0;
  script.check([&](ui::Window&) {
    refreshPeers = net::PeerRegistry::live(net::kRefreshService).size();
    // The operator shows in the close-down list from the next heartbeat on.
    described = test::waitUntil([&] {
      closeDownPeers = net::PeerRegistry::live(net::kCloseDownService);
      return closeDownPeers.size() == 1 && closeDownPeers[0].description.find("(admin)") != std::string::npos;
    });
    before = ThisNetRefresh.received();
    ThisNetRefresh.send("|SYSUSER|BRANCHES|");
    afterOwn = ThisNetRefresh.received();
    otherGotIt = test::waitUntil([&] { return other.received() == 1; });
    other.send("|INV|");
    thisGotTheirs = test::waitUntil([&] { return ThisNetRefresh.received() == before + 2; });
  });
  ui::chooseMenu(script, "Exit");
  Main();

  EXPECT_EQ(refreshPeers, 2u);
  EXPECT_EQ(afterOwn, before + 1) << "a list sent here reaches this copy once";
  EXPECT_TRUE(otherGotIt);
  EXPECT_EQ(other.lastList(), "|INV|");
  EXPECT_TRUE(thisGotTheirs);
  EXPECT_TRUE(described) << ::testing::PrintToString(closeDownPeers.size());
  // Closed: this copy has left both services.
  EXPECT_EQ(net::PeerRegistry::live(net::kRefreshService).size(), 1u);
  EXPECT_TRUE(net::PeerRegistry::live(net::kCloseDownService).empty());
  other.stop();
  expectCleanRun();
}

}  // namespace
