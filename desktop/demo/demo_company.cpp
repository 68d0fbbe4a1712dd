/*
 * Fills an empty database with the demonstration company, or leaves it alone and says why. The
 * tables are counted, a database lock is taken, and they are counted again before the first write.
 * For the length of the load, the thread's operator name, event source and message sinks are
 * replaced, so that what the steps would show in windows is collected and can be quoted as the
 * reason for a failure. The write steps then run in a fixed order, and a failure in one of them
 * ends with the listed tables being emptied.
 */
#include "desktop/demo/demo_company.h"

#include <array>
#include <optional>

#include "desktop/demo/demo_steps.h"
#include "dictionary/library/glo.h"
#include "dictionary/library/vokglob.h"
#include "dictionary/tables/branches.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/counters.h"
#include "dictionary/tables/countries.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/distfile.h"
#include "dictionary/tables/drivfile.h"
#include "dictionary/tables/drivlog.h"
#include "dictionary/tables/drivrates.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_addc.h"
#include "dictionary/tables/inv_audit.h"
#include "dictionary/tables/inv_driv.h"
#include "dictionary/tables/inv_foj.h"
#include "dictionary/tables/inv_triggers.h"
#include "dictionary/tables/locfile.h"
#include "dictionary/tables/mdtxout.h"
#include "dictionary/tables/ratedates.h"
#include "dictionary/tables/rates.h"
#include "dictionary/tables/rates_wbreak.h"
#include "dictionary/tables/service.h"
#include "dictionary/tables/states.h"
#include "dictionary/tables/timezone.h"
#include "dictionary/tables/unused_num_pool.h"
#include "platform/base/error_object.h"
#include "platform/db/connection.h"
#include "platform/db/database_lock.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/ui/message_window.h"
#include "platform/ui/scripted_event_source.h"
#include "platform/ui/thread_context.h"

namespace vok::demo {

namespace {

// Every table the load writes. The load starts only when all of them are empty, so
// that after a failure emptying them again takes away exactly what it wrote.
constexpr std::array kLoadedTables{"CONTROL",           "BRANCHES",
                                   "TIMEZONE",          "COUNTERS",
                                   "UNUSED_NUM_POOL",   "STATES",
                                   "COUNTRIES",         "LOCFILE",
                                   "DISTFILE",          "SERVICE",
                                   "RATEDATES",         "RATES",
                                   "RATES_WBREAK",      "DRIVRATES",
                                   "CUSTFILE",          "DRIVFILE",
                                   "DRIVLOG",           "INV",
                                   "INV_DRIV",          "INV_AUDIT",
                                   "INV_TRIGGERS",      "INV_FOJ",
                                   "INV_ADDC",          "MDTXOUT",
                                   "WEBUSER",           "WEBUSERA",
                                   "PCJFILE",           "PCJITEMS",
                                   "WAREHOUSE",         "WAREHOUSE_LOCATION",
                                   "PRODUCT_CG",        "PRODUCT_SERV",
                                   "PRODUCT",           "ORDERS",
                                   "ORDERS_IN",         "STOCK_ITEM",
                                   "WAREHOUSE_CHARGES", "CONTAINER_TYPE",
                                   "PUDELADDR"};

constexpr const char* kLoadLock = "vok.demonstration_company.";

// The one source of the loading thread: no window is expected, every message is kept.
ui::ScriptedEventSource* recorder = nullptr;

// The label must be one the dictionary registry knows, as the entry found is dereferenced
// directly.
std::string sqlNameOf(const char* label) { return dict::registry().find(label)->sqlName; }

// Gives no value when the query fails, which callers must keep apart from a count of 0: the one is
// a failure, the other an empty table.
std::optional<long long> rowsIn(const char* label) {
  db::Statement st;
  if (!st.run("SELECT COUNT(*) AS RECORDS FROM `" + sqlNameOf(label) + "`") || !st.fetch())
    return std::nullopt;
  return db::integerOf(st, "RECORDS").value_or(0);
}

// Why the database is not an empty one, or nothing when it is.
std::optional<DemoLoad> notEmpty() {
  // The outcome starts as Failed, so the early return for an unreadable control table only has to
  // fill in the problem.
  DemoLoad held;
  const auto control = rowsIn("CONTROL");
  if (!control) {
    held.problem = "the control record could not be read";
    return held;
  }
  // Tested ahead of the other tables so that a company already set up, with clients and jobs of
  // its own, is reported as AlreadySetUp and not as NotEmpty.
  if (*control > 0) {
    held.outcome = DemoLoad::Outcome::AlreadySetUp;
    return held;
  }
  for (const char* label : kLoadedTables) {
    const auto rows = rowsIn(label);
    if (!rows || *rows > 0) {
      held.outcome = rows ? DemoLoad::Outcome::NotEmpty : DemoLoad::Outcome::Failed;
      held.problem =
          std::string("table ") + sqlNameOf(label) + (rows ? " already holds rows" : " could not be read");
      return held;
    }
  }
  return std::nullopt;
}

// Deletes whole tables without a condition, so it may only run after notEmpty has found them empty
// under the load lock; otherwise it would take rows the load never wrote.
void removeWhatWasWritten() {
  auto& c = db::Connection::forThread();
  for (const char* label : kLoadedTables) c.execute("DELETE FROM `" + sqlNameOf(label) + "`");
}

// The loading thread's operator, event source and message windows, put back afterwards.
class LoadingThread {
 public:
  LoadingThread() : login_(GLO.LOGIN_ID.clip()) {
    GLO.LOGIN_ID = kDemoOperator;
    previousSource_ = ui::setEventSource(&source_);
    recorder = &source_;
    // The process's messages and the table layer's both come to the source.
    previousSink_ = ErrorManager::current()->setSink(&windows_);
    dictionarySink_ = dict::currentErrors().setSink(&windows_);
  }
  // Undoes the constructor in reverse order. This happens before the members are destroyed, so
  // neither the sinks nor the event source are left pointing at windows_ or source_.
  ~LoadingThread() {
    dict::currentErrors().setSink(dictionarySink_);
    ErrorManager::current()->setSink(previousSink_);
    recorder = nullptr;
    ui::setEventSource(previousSource_);
    GLO.LOGIN_ID = login_;
  }

 private:
  std::string login_;
  ui::ScriptedEventSource source_;
  ui::WindowMessageSink windows_;
  ui::EventSource* previousSource_ = nullptr;
  MessageSink* previousSink_ = nullptr;
  MessageSink* dictionarySink_ = nullptr;
};

}  // namespace

// A step's caller takes this count beforehand and hands it to messagesSince afterwards. With 2
// messages before and 4 after, messagesSince(2) returns the third and fourth.
std::size_t messagesShown() { return recorder ? recorder->messages().size() : 0; }

// Joins the messages from that index on as "caption: text", separated by " / ". The result is
// empty when no load is running or nothing was added.
std::string messagesSince(std::size_t from) {
  std::string said;
  if (!recorder) return said;
  const auto all = recorder->messages();
  for (std::size_t i = from; i < all.size(); ++i) {
    if (!said.empty()) said += " / ";
    std::string text = all[i].text;
    for (char& ch : text)
      if (ch == '|') ch = ' ';  // a message window's line break
    said += all[i].caption + ": " + text;
  }
  return said;
}

DemoLoad loadDemonstrationCompany(Date today, Time now) {
  // Checked without the lock first, so a database already in use is answered without waiting for
  // it.
  if (auto held = notEmpty()) return *held;
  // Two loads (two first starts at once) of one company's database take turns.
  db::DatabaseLock lock(kLoadLock, 30);
  if (!lock.held())
    return {DemoLoad::Outcome::Failed, "another load of the demonstration company is running"};
  if (auto held = notEmpty()) return *held;  // the other load finished meanwhile

  // Declared after the lock, so it is destroyed first: the thread's own operator and sinks are
  // back before the lock object goes.
  LoadingThread thread;
  const DemoDates dates = demoDates(today, now);
  DemoLoad result;
  // The && chain stops at the first step that fails, leaving that step's text in result.problem.
  const bool written = writeCompany(dates, result.problem) && writePlaces(result.problem) &&
                       writeServicesAndRates(dates, result.problem) && writeClients(dates, result.problem) &&
                       writeContainerTypes(result.problem) && writeDrivers(dates, result.problem) &&
                       writeWebUsers(result.problem);
  // Jobs are booked against the clients, services and drivers written above, so they come after
  // them. A count of 0 or more is success and -1 is failure.
  int jobs = written ? writeJobs(dates, result.problem) : -1;
  // A failure here turns a good count, such as 7, into -1, so that late failures share the
  // clean-up below.
  if (jobs >= 0 && !(writeAgentLogin(result.problem) && writeReceipts(dates, result.problem) &&
                     writeWarehouse(dates, result.problem)))
    jobs = -1;
  if (jobs < 0) {
    // Runs while the LoadingThread is still in place, and result.problem keeps the failed step's
    // text.
    removeWhatWasWritten();
    result.outcome = DemoLoad::Outcome::Failed;
    return result;
  }
  result.outcome = DemoLoad::Outcome::Loaded;
  result.jobs = jobs;
  return result;
}

}  // namespace vok::demo
