/*
 * Reads and writes the `xml_imports` rows by which an import tells a file it has booked from a new
 * one. Both lookups share one column list and one row reader, so a column added to the list must
 * be read there too. `settleIfImportedBefore` joins the lookup to the file move and turns the
 * result into an outcome.
 */
#include "integration/library/import_record.h"

#include "integration/library/file_intake.h"
#include "platform/base/date_time.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"

namespace vok::integration {

namespace {

// An empty result has two meanings: with `failed` left untouched there is no such row, with
// `failed` filled the query or the fetch broke. Callers that pass null cannot tell the two apart.
std::optional<ImportedFile> firstRow(db::Statement& st, db::DbError* failed) {
  if (st.failed()) {
    if (failed) *failed = st.error();
    return std::nullopt;
  }
  if (!st.fetch()) {
    // `fetch` returns false both at the end of the rows and on an error, so the statement is asked
    // which it was.
    if (st.failed() && failed) *failed = st.error();
    return std::nullopt;
  }
  ImportedFile f;
  f.serviceName = clip(db::textOf(st, "SERVICE_NAME").value_or(""));
  f.fileName = clip(db::textOf(st, "FILE_NAME").value_or(""));
  f.contentHash = clip(db::textOf(st, "CONTENT_HASH").value_or(""));
  f.waybill = clip(db::textOf(st, "WAYBILL").value_or(""));
  f.clientCode = clip(db::textOf(st, "CLIENT_CODE").value_or(""));
  f.firstJobNo = static_cast<std::uint32_t>(db::integerOf(st, "FIRST_JOB_NO").value_or(0));
  f.jobs = static_cast<std::uint32_t>(db::integerOf(st, "JOBS").value_or(0));
  st.closeCursor();
  return f;
}

constexpr const char* kColumns =
    "SELECT SERVICE_NAME, FILE_NAME, CONTENT_HASH, WAYBILL, CLIENT_CODE, FIRST_JOB_NO, JOBS FROM "
    "xml_imports ";

}  // namespace

std::optional<ImportedFile> findImportedFile(const std::string& service, const std::string& fileName,
                                             const std::string& hash, db::DbError* failed) {
  db::Statement st;
  // The name is cut to 200 just as `recordImportedFile` cuts it; without the same cut a longer
  // name would never match its own row.
  st.run(std::string(kColumns) + "WHERE SERVICE_NAME = ? AND CONTENT_HASH = ? AND FILE_NAME = ? LIMIT 1",
         {service, hash, std::string(utf8Cut(fileName, 200))});
  return firstRow(st, failed);
}

std::optional<ImportedFile> findImportedWaybill(const std::string& service, const std::string& waybill,
                                                db::DbError* failed) {
  db::Statement st;
  st.run(std::string(kColumns) + "WHERE SERVICE_NAME = ? AND WAYBILL = ? LIMIT 1", {service, waybill});
  return firstRow(st, failed);
}

bool recordImportedFile(const ImportedFile& f, db::DbError* failed) {
  db::Statement st;
  const bool ok = st.run(
      "INSERT INTO xml_imports (SERVICE_NAME, FILE_NAME, CONTENT_HASH, WAYBILL, CLIENT_CODE, FIRST_JOB_NO, "
      "JOBS, "
      "DATE_IMPORTED, TIME_IMPORTED) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {f.serviceName, std::string(utf8Cut(f.fileName, 200)), f.contentHash,
       std::string(utf8Cut(f.waybill, 20)), std::string(utf8Cut(f.clientCode, 10)),
       static_cast<long long>(f.firstJobNo), static_cast<long long>(f.jobs), Date::today().toSql(),
       Time::now().toSql()});
  if (!ok && failed) *failed = st.error();
  return ok;
}

bool isDatabaseAway(const db::DbError& e) {
  return e.kind == db::ErrorKind::Connection || e.kind == db::ErrorKind::Deadlock || db::connectionLost(e);
}

void ServiceScreen::putInFront(const std::string& line) {
  // The new line goes first and the cut takes from the end, so the oldest text is what drops out
  // once `limit` is reached.
  scroll = line + scroll;
  scroll = std::string(utf8Cut(scroll, limit));
}

std::optional<FileOutcome> settleIfImportedBefore(const std::string& service, const std::string& fileName,
                                                  const std::filesystem::path& path,
                                                  const std::filesystem::path& processedDir,
                                                  const std::string& hash,
                                                  const std::function<void(const std::string&)>& log) {
  db::DbError dbErr;
  if (auto earlier = findImportedFile(service, fileName, hash, &dbErr)) {
    log("File " + fileName + " was imported before (job " + std::to_string(earlier->firstJobNo) +
        "); not booked again");
    std::string problem;
    // When the move fails the row stays in place, so a later look at the file comes back to this
    // branch and tries only the move again.
    if (!settleImportedFile(path, processedDir, &problem)) {
      log("The file could not be moved to processed: " + problem);
      return FileOutcome::Skipped;
    }
    return FileOutcome::AlreadyImported;
  }
  // Reached when no row came back. The error must be checked before the file is called new, or a
  // failed lookup would let it be booked twice.
  if (dbErr.failed()) {
    log("Database error, the file waits for the next cycle: " + dbErr.describe());
    return FileOutcome::Waiting;
  }
  return std::nullopt;
}

}  // namespace vok::integration
