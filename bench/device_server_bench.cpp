// Out-queue rows sent per second by one device server (msglane: each row claimed, its
// message written into WS_MESSAGE_OUT and the row marked, one transaction per row)
// against the server's own single-row insert rate (one autocommitted INSERT of the same
// gateway row), and replies handled per second (each read, applied and deleted in one
// transaction). Batch size: the server's send and reply batches (500 rows per pass).
//   build/bench/bench_device_server [rows]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_sql.h"
#include "devices/server/device_server.h"
#include "devices/server/reply_handlers.h"
#include "devices/server/send_cycle.h"
#include "dictionary/library/vokglob.h"
#include "dictionary/table_support.h"
#include "platform/core/heap_tuning.h"
#include "platform/db/statement.h"
#include "platform/table/schema.h"
#include "services/settings/settings_access.h"
#include "tests/support/test_db.h"

using namespace vok;
using Clock = std::chrono::steady_clock;

namespace {

using bench::exec;

// Gives -1 when the statement fails, returns no row or yields null. The loops below run while the
// count is above zero, so a failed query ends them instead of spinning, and -1 can't pass for a
// full count in the exit test.
long long count(const char* sql) {
  db::Statement st;
  return st.run(sql) && st.fetch() ? st.integer(1).value_or(-1) : -1;
}

// Queues all rows for driver 7 in one transaction, so filling the queue costs one commit. The
// first failed insert stops the loop.
bool queueRows(int rows) {
  auto& c = db::Connection::forThread();
  if (!c.begin()) return false;
  bool ok = true;
  for (int i = 0; i < rows && ok; ++i)
    ok = exec(
        "INSERT INTO mdtxout (MSG_SENT_FLAG, MSG_TYPE, MSG_DATE_CREATED, MSG_TIME_CREATED, DRIVER, SENT_BY, "
        "MSG_DATA, "
        "MSG_STATUS, MSG_STATUS_DESCR) VALUES ('N', 'MESSAGE', CURDATE(), '08:00:00', 7, 'BENCH', ?, '', '')",
        {"Please call the office about job " + std::to_string(i)});
  // The commit stands first so that it runs even after a failed insert and the transaction is
  // closed either way; the result is still false then.
  return c.commit() && ok;
}

}  // namespace

int main(int argc, char** argv) {
  vok::platform::tuneHeap();
  const int rows = argc > 1 ? std::atoi(argv[1]) : 2000;
  test::TestDatabase database("devicebench");
  if (!database.ready()) {
    std::fprintf(stderr, "%s\n", database.problem().c_str());
    return 1;
  }
  auto& c = db::Connection::forThread();
  if (!table::createMissingTables(dict::registry(), c).empty()) return 1;
  dict::DictionaryInit();
  // The process id in the name keeps benches running at the same time out of each other's folder.
  const auto folder =
      std::filesystem::temp_directory_path() / ("vok-device-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  services::writeSystableValue("Message Exchange Log Folder", folder.string());
  services::writeSystableValue("Job Signature Folder", folder.string());
  services::writeSystableValue("Job Images Folder", folder.string());
  // Driver 7 is the one queueRows addresses, logged on today at 06:00, ahead of the rows' 08:00.
  if (!exec("INSERT INTO drivfile (DRIVER_CODE, NAME, MDT_FLAG, MDT_TYPE, MDT_ID) VALUES (7, 'Bench', 'Y', "
            "'ABC', "
            "'UNIT7')") ||
      !exec("INSERT INTO drivlog (DRIVER_CODE, LOG_DATE, MDT_LOG_ON) VALUES (7, CURDATE(), '06:00:00')"))
    return 1;

  // The server's single-row insert rate: the gateway row alone, autocommitted.
  db::Statement insert;
  // Prepared before the clock starts, so the baseline times executions alone.
  insert.prepare("INSERT INTO ws_message_out (REF_ID, DRIVER, MSG) VALUES (?, ?, ?)");
  const std::string sample =
      "MsgType=M\nUID=7\nMsgID=1\nJobID=0\nDate=2026-01-01\nTime=08:00:00\nMsgOwner=BENCH\nMsgCat=\nMsg="
      "Please call";
  auto t0 = Clock::now();
  for (int i = 0; i < rows; ++i) insert.execute({i + 1, 7, sample});
  // Microseconds per row: 2000 rows in 0.5 s give 250 us, printed below as 1e6 / 250 = 4000
  // rows/s.
  const double insertUs = std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / rows;
  // The baseline's rows must go, since this table is later counted as the rows sent and copied
  // into the replies.
  exec("DELETE FROM ws_message_out");

  if (!queueRows(rows)) return 1;
  devices::DeviceServer server(devices::Variant::Msglane);
  server.open();
  auto t1 = Clock::now();
  // Each pass takes one batch, so 2000 rows at 500 per pass need four passes and five counts; the
  // counts are part of the measured time.
  while (count("SELECT COUNT(*) FROM mdtxout WHERE MSG_SENT_FLAG = 'N'") > 0)
    devices::sendPendingMessages(server);
  const double sendUs = std::chrono::duration<double, std::micro>(Clock::now() - t1).count() / rows;
  const long long sent = count("SELECT COUNT(*) FROM ws_message_out");

  // Replies: the delivery report of every row sent.
  {
    if (!c.begin()) return 1;
    // One reply per sent row, tied to it by REF_ID and loaded before the clock starts.
    exec(
        "INSERT INTO ws_message_in (REF_ID, MSG) SELECT REF_ID, 'MsgType=MSGSTATUS\nStatus=INSERVER' FROM "
        "ws_message_out");
    if (!c.commit()) return 1;
  }
  auto t2 = Clock::now();
  while (count("SELECT COUNT(*) FROM ws_message_in") > 0) devices::readDeviceMessages(server);
  const double replyUs = std::chrono::duration<double, std::micro>(Clock::now() - t2).count() / rows;
  // queueRows leaves this description empty, so a match shows that the row's reply was applied.
  const long long confirmed = count("SELECT COUNT(*) FROM mdtxout WHERE MSG_STATUS_DESCR = 'In Server'");

  std::filesystem::remove_all(folder);
  std::printf("rows: %d queued, %lld sent, %lld confirmed (batch %zu rows per pass)\n", rows, sent, confirmed,
              server.sendBatch);
  // In the ratios below, 2.00 means a row takes twice as long as the plain insert.
  std::printf("single-row insert:  %8.1f us  (%7.0f rows/s)\n", insertUs, 1e6 / insertUs);
  std::printf("send cycle:         %8.1f us  (%7.0f rows/s)  ratio %.2f\n", sendUs, 1e6 / sendUs,
              sendUs / insertUs);
  std::printf("replies handled:    %8.1f us  (%7.0f rows/s)  ratio %.2f\n", replyUs, 1e6 / replyUs,
              replyUs / insertUs);
  // Succeeds only if every queued row was both sent and confirmed, so a fast but incomplete run
  // fails.
  return sent == rows && confirmed == rows ? 0 : 1;
}
