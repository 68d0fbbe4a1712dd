#include "integration/transfer/transfer_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <thread>
#include <vector>

#include "dictionary/reads/inv.h"
#include "integration/transfer/transfer_format.h"
#include "integration/transfer/transfer_lock.h"
#include "integration/transfer/transfer_rows.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/table/row_query.h"
#include "services/settings/user_message.h"

namespace vok::integration {

namespace fs = std::filesystem;

namespace {

// Jobs dated before 6 February 2012 never go: the customer's records start there.
constexpr const char* kJobCondition =
    "JOB_DATE >= '2012-02-06' AND DATE_BILLED IS NOT NULL AND STATUS >= 'A' AND STATUS <> 'Q' "
    "AND JOB_CLASS <> 'TALMER'";

// A job's transfer mark: 'TALMER' once its set is handed over, the class it had before
// when the set could not be.
table::Changed setClass(long long jobNo, const std::string& jobClass) {
  using Job = dict::INV_Record;
  return table::updateWhere<Job>({table::set(&Job::JOB_CLASS, jobClass)}, table::eq(&Job::JOB_NO, jobNo));
}

using Row = std::vector<std::optional<std::string>>;

// One file of the set in the staging folder: its lines are kept, written with one call,
// synced, closed, and read back before the set may go.
class StagedFile {
 public:
  StagedFile(const fs::path& folder, const TransferFileLayout& layout)
      : path_(folder / layout.fileName), layout_(layout), bytes_(headerLine(layout)) {}
  std::string& lines() { return bytes_; }
  const char* name() const { return layout_.fileName; }

  bool write(std::string& problem) const {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    for (std::size_t done = 0; ok && done < bytes_.size();) {
      const ssize_t n = ::write(fd, bytes_.data() + done, bytes_.size() - done);
      ok = n > 0;
      if (ok) done += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (ok) ok = readBack() == bytes_;
    if (!ok) problem = "The file " + path_.string() + " could not be written whole.";
    return ok;
  }

 private:
  std::string readBack() const {
    std::string back;
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return back;
    char buf[65536];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) back.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    return back;
  }

  fs::path path_;
  const TransferFileLayout& layout_;
  std::string bytes_;
};

class StagingFolder {
 public:
  ~StagingFolder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
  fs::path path;
};

TransferResult failed(std::string problem) { return {TransferOutcome::Failed, 0, std::move(problem)}; }

}  // namespace

std::string jobSelectionFailure(const std::string& driverMessage, const std::string& sql) {
  return "Update Error: Period End will be rolled back: " + clip(driverMessage) +
         "; LAST SQL COMMAND: " + sql;
}

TransferResult ExportTransferFiles(TransferDestination& destination, const TransferProgress& progress) {
  TransferLock lock("vok.talmer.");
  if (!lock.held()) return {TransferOutcome::Busy, 0, "Another transfer set is being written."};
  bool waiting = false;
  std::string problem;
  if (!destination.handshakeWaiting(waiting, problem)) return failed(problem);
  if (waiting) return {TransferOutcome::SetWaiting, 0, {}};
  StagingFolder staging;
  if (!destination.makeStaging(staging.path, problem)) return failed(problem);

  StagedFile jobs(staging.path, jobLayout()), legs(staging.path, legLayout()),
      charges(staging.path, chargeLayout()), drivers(staging.path, driverLayout()),
      statements(staging.path, statementLayout()), logs(staging.path, driverLogLayout());

  bool jobsPart = false;
  {
    db::Statement probe;
    jobsPart = probe.run(std::string("SELECT JOB_NO FROM inv WHERE ") + kJobCondition + " LIMIT 1") &&
               probe.fetch();  // a failed probe counts as no job
  }
  db::Work tx;
  if (!tx.ok()) return failed("The transfer cannot begin: " + tx.failure().error.describe());
  int written = 0;
  std::vector<std::pair<long long, std::string>> marked;  // each job with the class it had
  if (jobsPart) {
    if (progress.phase) progress.phase("EXPORTING JOBS");
    const std::string sql =
        selectOf(jobLayout(), std::string("WHERE ") + kJobCondition + " ORDER BY JOB_NO FOR UPDATE");
    std::vector<Row> selected;
    db::Statement st;
    bool ok = st.run(sql);
    while (ok && st.fetch()) {
      Row row;
      for (int i = 1; i <= static_cast<int>(jobLayout().columns.size()); ++i) row.push_back(st.text(i));
      selected.push_back(std::move(row));
    }
    if (!ok || st.failed()) {
      // The jobs wait for the next set; this one carries the job files' headers only.
      services::showMessage(jobSelectionFailure(db::plainReason(st.error()), sql), "Error");
      selected.clear();
      (void)tx.refuse("Error", "the jobs could not be selected");
      (void)tx.finish();
    }
    constexpr int kJobNoColumn = 5;  // JOB_NO, the sixth column
    for (const Row& row : selected) {
      const std::string number = clip(row[kJobNoColumn].value_or(""));
      const long long jobNo = std::stoll(number.empty() ? "0" : number);
      if (progress.job) progress.job(number);
      jobs.lines() += rowLine(jobLayout(), row);
      std::this_thread::yield();  // other programs get their turn once per job
      JobRowLines rows;
      if (!appendJobRowLines(jobNo, rows, problem)) return failed(problem);  // rolls back: nothing marked
      legs.lines() += rows.legs;
      charges.lines() += rows.charges;
      drivers.lines() += rows.drivers;
      if (!dict::readRow(INV, static_cast<std::uint32_t>(jobNo)))
        return failed("Job " + number + " cannot be read again: " + tx.connection().lastError().describe());
      marked.push_back({jobNo, INV.JOB_CLASS.clip()});
      if (const table::Changed mark = setClass(jobNo, "TALMER"); !mark)
        return failed("Job " + number + " cannot be marked as sent: " + mark.error.describe());
      ++written;
    }
  }
  if (!appendRowLines(
          selectOf(statementLayout(), "WHERE STMNT_DATE >= '2012-02-06' ORDER BY STMNT_DATE, CLIENT_CODE"),
          {}, statementLayout(), statements.lines(), problem) ||
      !appendRowLines(
          selectOf(driverLogLayout(), "WHERE LOG_DATE >= '2012-02-06' ORDER BY LOG_DATE, DRIVER_CODE"), {},
          driverLogLayout(), logs.lines(), problem))
    return failed(problem);

  std::vector<const StagedFile*> set;
  if (jobsPart) set = {&jobs, &legs, &charges, &drivers};
  set.push_back(&statements);
  set.push_back(&logs);
  std::vector<std::string> names, withdrawn;
  for (const StagedFile* f : set) {
    if (!f->write(problem)) return failed(problem);
    names.emplace_back(f->name());
  }
  // Job files of an earlier set must not stand beside this set's hand-shake file: the
  // customer would take their jobs a second time.
  if (!jobsPart)
    for (const StagedFile* f : {&jobs, &legs, &charges, &drivers}) withdrawn.emplace_back(f->name());
  // The marks are committed before the set is handed over: a set the customer may take
  // at once never stands beside jobs still unmarked (they would go again with the next).
  if (written > 0 && !tx.finish())
    return failed("The jobs could not be marked as sent (" + tx.failure().error.describe() +
                  "); nothing was handed over and they go with a later set.");
  if (!destination.deliver(staging.path, names, withdrawn, problem)) {
    // Not handed over: the jobs get their classes back and go with a later set.
    const db::Outcome back = db::runWork([&](db::Work& work) {
      for (const auto& [jobNo, jobClass] : marked)
        if (!work.step(setClass(jobNo, jobClass))) return;
    });
    if (!back)
      problem +=
          " The jobs of this set stay marked as sent although they were not (" + back.error.describe() + ").";
    return failed(problem);
  }
  return {TransferOutcome::Written, written, {}};
}

TransferResult ExportTransferFiles(const TransferProgress& progress) {
  std::unique_ptr<TransferDestination> destination = makeDestination(transferSettings());
  return ExportTransferFiles(*destination, progress);
}

}  // namespace vok::integration
