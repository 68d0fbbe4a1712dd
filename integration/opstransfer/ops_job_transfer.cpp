#include "integration/opstransfer/ops_job_transfer.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "dictionary/reads/custfile.h"
#include "dictionary/tables/inv.h"
#include "integration/library/file_intake.h"
#include "integration/opstransfer/job_documents.h"
#include "integration/transfer/transfer_files.h"
#include "integration/transfer/transfer_lock.h"
#include "integration/transfer/transfer_rows.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/table/levels.h"
#include "platform/table/row_read.h"
#include "services/settings/owed_effects.h"

namespace vok::integration {

namespace fs = std::filesystem;

const char* const kOpsJobCondition =
    "JOB_DATE >= '2012-07-02' AND DATE_BILLED IS NOT NULL AND STATUS = '' AND JOB_CLASS <> 'TEST'";

namespace {

// A hand-shake file that cannot be looked at counts as there: no set is written over
// one that may still be waiting.
bool handShakeThere(const fs::path& p) {
  std::error_code ec;
  const bool there = fs::exists(p, ec);
  return there || static_cast<bool>(ec);
}

// The four files of the set, each with the layout of the customer transfer file it
// copies: only the names differ.
struct SetFile {
  const char* name;
  const TransferFileLayout& layout;
};
const SetFile kSetFiles[] = {{"job.csv", jobLayout()},
                             {"job_foj.csv", legLayout()},
                             {"job_addc.csv", chargeLayout()},
                             {"job_driv.csv", driverLayout()}};

constexpr std::string_view kOpsSetEffect = "OPSJOBSET";

// An owed set's hand-shake file (its path the payload).
bool makeHandShake(const services::OwedEffect& owed) { return writeFileComplete(owed.payload, ""); }

void removeQuietly(const fs::path& p) {
  std::error_code ec;
  fs::remove(p, ec);
}

}  // namespace

OpsTransferRun runOpsJobTransfer(const fs::path& folder, const OpsTransferProgress& progress) {
  using Outcome = OpsTransferRun::Outcome;
  OpsTransferRun run;
  const fs::path customerSet = folder / "getfiles.ok", ownSet = folder / "getjobs.ok";
  auto waiting = [&] {
    if (handShakeThere(customerSet)) return Outcome::CustomerSetWaiting;
    if (handShakeThere(ownSet)) return Outcome::OwnSetWaiting;
    return Outcome::NoWork;
  };
  if ((run.outcome = waiting()) != Outcome::NoWork) return run;
  TransferLock lock("vok.talmer.opsjobs.");
  if (!lock.held()) {
    run.outcome = Outcome::OtherRunBusy;
    return run;
  }
  // The hand-shake of a set whose run stopped after its commit is made first.
  const services::OwedPass owed = services::settleOwedEffects(kOpsSetEffect, makeHandShake);
  if (owed.failed || owed.left > 0) {
    run.outcome = Outcome::Failed;
    run.problem = owed.failed ? "The sets owed cannot be read: " + owed.error.describe()
                              : "The hand-shake file of an earlier set cannot be created.";
    return run;
  }
  // Looked at again under the lock: a run that has just finished created its set.
  if ((run.outcome = waiting()) != Outcome::NoWork) return run;
  {
    db::Statement probe;
    const bool found =
        probe.run(std::string("SELECT JOB_NO FROM inv WHERE ") + kOpsJobCondition + " LIMIT 1") &&
        probe.fetch();
    if (probe.failed()) {
      run.outcome = Outcome::Failed;
      run.problem = "The jobs cannot be looked for: " + probe.error().describe();
      return run;
    }
    probe.closeCursor();
    if (!found) return run;  // NoWork
  }

  if (progress.stage) progress.stage("EXPORTING JOBS");
  db::Work tx;
  if (!tx.ok()) {
    run.outcome = Outcome::Failed;
    run.problem = "The transfer cannot begin: " + tx.failure().error.describe();
    return run;
  }
  const std::string selection =
      std::string("SELECT * FROM inv WHERE ") + kOpsJobCondition + " ORDER BY JOB_NO FOR UPDATE";
  std::vector<dict::INV_Record> jobs;
  if (ACCESS_INV.sendSql(selection) == Level::Benign)
    while (ACCESS_INV.nextRow() == Level::Benign) jobs.push_back(INV);
  if (ACCESS_INV.dbError().failed()) {
    run.outcome = Outcome::Failed;
    run.selectionFailed = true;
    run.problem = jobSelectionFailure(db::plainReason(ACCESS_INV.dbError()), selection);
    return run;  // rolled back
  }

  std::vector<fs::path> copiedDocuments;
  auto fail = [&](std::string why) {
    for (const fs::path& p : copiedDocuments) removeQuietly(p);
    run.outcome = Outcome::Failed;
    run.problem = std::move(why);
    run.written.clear();
    return run;
  };
  std::string files[4];
  for (int i = 0; i < 4; ++i) files[i] = headerLine(kSetFiles[i].layout);
  const fs::path documentsInto = folder / "jobs";
  for (const dict::INV_Record& job : jobs) {
    if (progress.job) progress.job(job.JOB_NO);
    const long long jobNo = job.JOB_NO;
    std::string jobLines, problem;
    JobRowLines rows;
    if (!appendRowLines(selectOf(jobLayout(), "WHERE JOB_NO = ?"), {jobNo}, jobLayout(), jobLines, problem) ||
        !appendJobRowLines(jobNo, rows, problem))
      return fail("The job " + std::to_string(job.JOB_NO) + " cannot be read: " + problem);

    dict::CUSTFILE_Record client;
    const table::RowRead clientRead = dict::readRow(client, job.CLIENT_CODE.clip());
    if (clientRead.failed)
      return fail("The client of job " + std::to_string(job.JOB_NO) +
                  " cannot be read: " + ACCESS_CUSTFILE.dbError().describe());
    const std::string documentFolder = clientRead.found ? client.DOC_DIRECTORY.clip() : std::string();

    const DocumentCopy copy = copyJobDocuments(documentFolder, job.JOB_NO, documentsInto);
    if (!copy.ok) {
      run.heldBack.push_back({job.JOB_NO, copy.problem});
      continue;  // neither written nor marked: it goes in a later set
    }
    copiedDocuments.insert(copiedDocuments.end(), copy.copied.begin(), copy.copied.end());
    db::Statement mark;
    if (!mark.run("UPDATE inv SET JOB_CLASS = 'TEST' WHERE JOB_NO = ?", {static_cast<long long>(job.JOB_NO)}))
      return fail("The job " + std::to_string(job.JOB_NO) + " cannot be marked: " + mark.error().describe());
    files[0] += jobLines;
    files[1] += rows.legs;
    files[2] += rows.charges;
    files[3] += rows.drivers;
    run.written.push_back(job.JOB_NO);
  }
  if (run.written.empty()) {
    run.outcome = Outcome::NothingWritten;
    return run;
  }

  // The set: the four files complete under their names, then the hand-shake, then the
  // marks. Whatever stops it on the way takes the set away again.
  std::vector<fs::path> made;
  auto undo = [&](std::string why) {
    for (const fs::path& p : made) removeQuietly(p);
    return fail(std::move(why));
  };
  for (int i = 0; i < 4; ++i) {
    const fs::path p = folder / kSetFiles[i].name;
    if (!writeFileComplete(p, files[i])) return undo("The file " + p.string() + " cannot be written");
    made.push_back(p);
  }
  // The hand-shake is owed with the marks and created once they have committed: the
  // customer never takes a set whose jobs are not yet marked (they would go again).
  const std::string key = Date::today().toSql() + " " + formatTime(Time::now(), "@T4") + " " +
                          std::to_string(static_cast<long>(::getpid()));
  (void)services::oweEffect(tx, {std::string(kOpsSetEffect), key, ownSet.string()}, makeHandShake);
  const db::Outcome committed = tx.finish();
  if (!committed && committed.mayHaveLanded) {
    // The files stay: if the marks were stored, the next run creates the hand-shake;
    // if not, it writes the set again over them.
    run.outcome = Outcome::Failed;
    run.problem = committed.message;
    run.written.clear();
    return run;
  }
  if (!committed)
    return undo("The marks of the written jobs cannot be stored: " + committed.error.describe());
  run.outcome = Outcome::Written;
  if (!handShakeThere(ownSet))
    run.problem = "The file " + ownSet.string() + " cannot be created; the next run creates it.";
  return run;
}

}  // namespace vok::integration
