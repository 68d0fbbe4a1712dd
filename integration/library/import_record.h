#pragma once
// What the import services share about one file: the record of files already booked
// (`XML_IMPORTS`, written in the file's own transaction), how a database failure is
// told from a bad file, and the screen texts of a service.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/db/db_error.h"

namespace vok::integration {

// The file's fate after one look.
enum class FileOutcome {
  Imported,         // booked and moved to the processed folder
  NothingDone,      // read, nothing to book (an unknown job type); moved to processed
  Refused,          // moved to the error folder
  AlreadyImported,  // booked before: not booked again
  Waiting,          // the database is away: this file and the rest wait for the next cycle
  Skipped,          // this file stays for a later cycle (unreadable, cannot be moved); the others go on
  NotOurs,          // another import's layout: given back for that import
};

struct ImportedFile {
  std::string serviceName;
  std::string fileName;
  std::string contentHash;
  std::string waybill;
  std::string clientCode;
  std::uint32_t firstJobNo = 0;
  std::uint32_t jobs = 0;
};

// The earlier import of this file (same name and bytes), if any. `failed` is set when
// the database could not be asked.
std::optional<ImportedFile> findImportedFile(const std::string& service, const std::string& fileName,
                                             const std::string& hash, db::DbError* failed);
// The earlier import of a partner waybill, if any.
std::optional<ImportedFile> findImportedWaybill(const std::string& service, const std::string& waybill,
                                                db::DbError* failed);
// Adds the row on the thread's connection (inside the caller's transaction).
bool recordImportedFile(const ImportedFile& file, db::DbError* failed);

// A file booked before (the same name and bytes, sent again or left by a stop before
// its move): it only goes to `processedDir`, where its copy may already be. Empty when
// the file is new; otherwise AlreadyImported, Skipped (it could not be moved) or
// Waiting (the database could not be asked). `log` gets one line.
std::optional<FileOutcome> settleIfImportedBefore(const std::string& service, const std::string& fileName,
                                                  const std::filesystem::path& path,
                                                  const std::filesystem::path& processedDir,
                                                  const std::string& hash,
                                                  const std::function<void(const std::string&)>& log);

// A failure that is the database's, not the file's: the connection is gone or the
// server asked to try again (deadlock, lock wait). The file then waits for the next cycle.
bool isDatabaseAway(const db::DbError& e);

// The screen texts of an import service: a status line and a scrolling text whose
// newest line comes first, kept to `limit` characters.
struct ServiceScreen {
  std::string status;
  std::string scroll;
  std::string logFileName;
  std::size_t limit = 2000;
  void putInFront(const std::string& line);
};

}  // namespace vok::integration
