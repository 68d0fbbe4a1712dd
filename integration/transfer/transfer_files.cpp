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
#include "services/settings/owed_effects.h"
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

using services::EffectDoer;

constexpr std::string_view kTransferSetEffect = "TRANSFERSET";

// What an owed set needs: its staging folder, its files in their order, the old files to
// withdraw and each marked job with the class it had (given back when it cannot go).
struct OwedSet {
  fs::path staging;
  std::vector<std::string> files, withdrawn;
  std::vector<std::pair<long long, std::string>> marked;
};

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : "|") + n;
  return out;
}

std::vector<std::string> split(std::string_view text, char by) {
  std::vector<std::string> out;
  while (!text.empty()) {
    const std::size_t at = text.find(by);
    out.emplace_back(text.substr(0, at));
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + 1);
  }
  return out;
}

// One line each: the staging folder, the files, the withdrawn files, then "job<TAB>class".
std::string payloadOf(const OwedSet& set) {
  std::string p = set.staging.string() + "\n" + joined(set.files) + "\n" + joined(set.withdrawn);
  for (const auto& [jobNo, jobClass] : set.marked) p += "\n" + std::to_string(jobNo) + "\t" + jobClass;
  return p;
}

OwedSet setOf(const std::string& payload) {
  OwedSet set;
  const std::vector<std::string> lines = split(payload, '\n');
  if (!lines.empty()) set.staging = lines[0];
  if (lines.size() > 1) set.files = split(lines[1], '|');
  if (lines.size() > 2) set.withdrawn = split(lines[2], '|');
  for (std::size_t i = 3; i < lines.size(); ++i) {
    const std::size_t tab = lines[i].find('\t');
    set.marked.emplace_back(std::stoll(lines[i].substr(0, tab)),
                            tab == std::string::npos ? std::string() : lines[i].substr(tab + 1));
  }
  return set;
}

// Hands an owed set over. A set that cannot go gives its jobs their classes back (they go
// with a later set) and is settled; `problem` says why ("" when it went). False (it stays
// owed) only when the classes could not be given back.
bool handOverSet(TransferDestination& destination, const services::OwedEffect& owed,
                 std::optional<std::string>& problem, int& jobs) {
  const OwedSet set = setOf(owed.payload);
  std::string why;
  if (destination.deliver(set.staging, set.files, set.withdrawn, why)) {
    std::error_code ec;
    fs::remove_all(set.staging, ec);
    problem = std::string();
    jobs += static_cast<int>(set.marked.size());
    return true;
  }
  // Not handed over: the jobs get their classes back and go with a later set.
  const db::Outcome back = db::runWork([&](db::Work& work) {
    for (const auto& [jobNo, jobClass] : set.marked)
      if (!work.step(setClass(jobNo, jobClass))) return;
  });
  if (!back) {
    problem = why + " The jobs of this set stay marked as sent until it is handed over (" +
              back.error.describe() + ").";
    return false;
  }
  std::error_code ec;
  fs::remove_all(set.staging, ec);
  problem = why;
  return true;
}

bool effectStillOwed(const std::string& key) {
  return services::effectOwed(kTransferSetEffect, key).value_or(true);
}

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
  // A set owed by a run that stopped after its commit goes first (or gives its jobs back).
  std::optional<std::string> owedProblem;
  int owedJobs = 0;
  const services::OwedPass owed = services::settleOwedEffects(
      kTransferSetEffect, [&destination, &owedProblem, &owedJobs](const services::OwedEffect& effect) {
        return handOverSet(destination, effect, owedProblem, owedJobs);
      });
  if (owed.failed) return failed("The sets owed cannot be read: " + owed.error.describe());
  if (owed.left > 0 || (owedProblem && !owedProblem->empty()))
    return failed(owedProblem.value_or("A set owed could not be handed over."));
  if (owed.done > 0) return {TransferOutcome::Written, owedJobs, {}};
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
  bool selectionFailed = false;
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
      selectionFailed = true;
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
  OwedSet owedSet{staging.path, {}, {}, marked};
  for (const StagedFile* f : set) {
    if (!f->write(problem)) return failed(problem);
    owedSet.files.emplace_back(f->name());
  }
  // Job files of an earlier set must not stand beside this set's hand-shake file: the
  // customer would take their jobs a second time.
  if (!jobsPart)
    for (const StagedFile* f : {&jobs, &legs, &charges, &drivers}) owedSet.withdrawn.emplace_back(f->name());
  // The hand-over is owed with the marks, in their work, and done once they have
  // committed: a set the customer may take at once never stands beside jobs still
  // unmarked, and a run stopped after the commit leaves it owed for the next run.
  const std::string key = staging.path.filename().string();
  std::optional<std::string> handOver;  // the hand-over's problem ("" when it went)
  int handedJobs = 0;
  const EffectDoer doer = [&destination, &handOver, &handedJobs](const services::OwedEffect& owed) {
    return handOverSet(destination, owed, handOver, handedJobs);
  };
  std::optional<db::Work> separate;  // for the set of a run whose job selection failed (its work has ended)
  if (selectionFailed) separate.emplace();
  db::Work& owing = selectionFailed ? *separate : tx;
  (void)services::oweEffect(owing, {std::string(kTransferSetEffect), key, payloadOf(owedSet)}, doer);
  const db::Outcome committed = owing.finish();
  if (!committed) {
    if (committed.mayHaveLanded) {
      staging.path.clear();  // kept: the set may be owed, and the next run hands it over
      return failed(
          "The connection to the database server was lost as the jobs were being marked as sent; if the "
          "marks were stored the set is handed over by the next run, and otherwise its jobs go with a later "
          "set.");
    }
    return failed("The jobs could not be marked as sent (" + committed.error.describe() +
                  "); nothing was handed over and they go with a later set.");
  }
  if (effectStillOwed(key)) staging.path.clear();  // kept for the next run, which hands it over
  if (!handOver) return failed("The set could not be handed over now; the next run hands it over.");
  if (!handOver->empty()) return failed(*handOver);
  return {TransferOutcome::Written, written, {}};
}

TransferResult ExportTransferFiles(const TransferProgress& progress) {
  std::unique_ptr<TransferDestination> destination = makeDestination(transferSettings());
  return ExportTransferFiles(*destination, progress);
}

}  // namespace vok::integration
