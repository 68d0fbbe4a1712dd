/*
 * Takes the images devices send from base64 text to files in per-job folders, and decides from
 * those files and the stamped stops when a job counts as complete. An incoming file is checked,
 * decoded and then either written at once (a signature) or owed in the reply's work and written
 * after its commit (a picture). The completion check looks for signatures under the same folder
 * and name pattern the save uses, so the two must change together. It moves a job between two
 * states in the database: a JOBCHECK row in mdtxout while something is outstanding, a
 * completedjobs row once nothing is.
 */
#include "devices/server/job_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "dictionary/reads/completedjobs.h"
#include "dictionary/reads/mdtxout.h"
#include "jobs/despatch/devices/device_queue.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/table/row_query.h"
#include "platform/table/row_read.h"
#include "services/documents/job_file_list.h"
#include "services/documents/job_file_subfolder.h"
#include "services/settings/owed_effects.h"

namespace vok::devices {

namespace fs = std::filesystem;

namespace {

// A refusal is logged here with its values filled in, so callers only have to pass the false on.
bool runJobFileSql(DeviceServer& server, std::string_view sql, const std::vector<db::Param>& params) {
  db::Statement st;
  if (st.run(sql, params)) return true;
  server.sqlFailed(jobs::statementText(sql, params), st.error().describe());
  return false;
}

// Pads with zeros to at least three digits: 7 gives "007", 42 gives "042".
std::string threeDigitText(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%03d", v);
  return buf;
}

// Writes `bytes` beside `path` and renames it into place, so no half image is ever seen.
bool writeWhole(const fs::path& path, const std::string& bytes) {
  const fs::path temp = path.string() + ".part";
  // O_TRUNC lets a .part file left by an interrupted write be reused; O_NOFOLLOW makes the open
  // fail if that name is a symbolic link.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return false;
  std::string_view rest = bytes;
  bool ok = true;
  while (!rest.empty()) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n <= 0) {
      ok = false;
      break;
    }
    // A write may take only part of the bytes, so the loop goes on with the remainder.
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  // The close stands first in the condition so that the descriptor is released even when a write
  // failed; an error reported only at close also counts as a failed write.
  ok = ::close(fd) == 0 && ok;
  std::error_code ec;
  if (ok) fs::rename(temp, path, ec);
  if (!ok || ec) {
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

// saveBinaryFile owes pictures and writeOwedPictures settles them under this one word, so both
// must use the same constant.
constexpr std::string_view kPictureEffect = "PICTURE";

// An owed picture (its file name the key, its base64 content the payload) written whole
// and listed; false (it stays owed) when it cannot be written.
bool writePicture(DeviceServer& server, const services::OwedEffect& owed) {
  // The key is the file name, which starts with the job number: strtoul stops at the first
  // underscore, so "1234_007_142530.jpg" gives 1234.
  const std::uint32_t jobNo = static_cast<std::uint32_t>(std::strtoul(owed.key.c_str(), nullptr, 10));
  const fs::path folder = fs::path(server.imagesFolder()) / JobFileSubfolder(jobNo);
  std::error_code ec;
  // The error code decides, not the return value, because create_directories also returns false
  // when the folder already exists. An empty root is tested first, as the path would otherwise be
  // relative to the working directory.
  if (server.imagesFolder().empty() || (fs::create_directories(folder, ec), ec)) {
    server.warn("Could not create folder for image files \"" + folder.string() +
                "\". Please stop this program, create manually and restart.");
    return false;
  }
  const auto bytes = decodeBase64(owed.payload);
  if (!bytes) return true;  // refused before it was owed; nothing to write
  if (!writeWhole(folder / owed.key, *bytes)) {
    server.warn("Could not write " + (folder / owed.key).string() +
                "; it is written again by the next cycle");
    return false;
  }
  // Done only after the rename, when the file is in place under its final name.
  UPDATE_JOB_IMAGE_LIST(jobNo);
  return true;
}

}  // namespace

void writeOwedPictures(DeviceServer& server) {
  if (!server.traits().pictures) return;
  const services::OwedPass pass = services::settleOwedEffects(
      kPictureEffect, [&server](const services::OwedEffect& owed) { return writePicture(server, owed); });
  if (pass.failed) server.logLine("The pictures owed cannot be read: " + pass.error.describe());
}

// Collects six bits per character and emits a byte whenever eight or more are waiting. "TWFu" has
// the values 19, 22, 5, 46: after the second, the buffer is 19 * 64 + 22 = 1238 with 12 bits, and
// 1238 >> 4 = 77 is "M"; the four bits left over start the next byte, and the whole text gives
// "Man".
std::optional<std::string> decodeBase64(std::string_view text) {
  static const std::array<signed char, 256> table = [] {
    std::array<signed char, 256> t{};
    t.fill(-1);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    return t;
  }();
  std::string out;
  out.reserve(text.size() / 4 * 3);
  unsigned buffer = 0;
  int bits = 0;
  int pad = 0;
  std::size_t symbols = 0;
  for (char c : text) {
    if (c == '\r' || c == '\n' || c == ' ' || c == '\t') continue;
    if (c == '=') {
      ++pad;
      ++symbols;
      continue;
    }
    if (pad) return std::nullopt;  // data after padding
    const int v = table[static_cast<unsigned char>(c)];
    if (v < 0) return std::nullopt;
    ++symbols;
    // Bits already emitted stay in the buffer and drop off the top of the unsigned value; at most
    // 12 low bits still matter, and the 0xFF mask hides the rest.
    buffer = (buffer << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buffer >> bits) & 0xFF);
    }
  }
  // Padding counts as a symbol, so "TQ==" passes with four and gives one byte, while "TWE" is
  // refused with three. Empty or all-blank text is refused too.
  if (symbols == 0 || symbols % 4 != 0 || pad > 2) return std::nullopt;
  return out;
}

// Takes off one leading dot, so ".JPG" gives "jpg". Only listed words come back, so the result can
// go into a file name without bringing in a path separator.
std::string allowedExtension(std::string_view ext) {
  std::string e = lower(clip(ext));
  if (!e.empty() && e.front() == '.') e.erase(0, 1);
  for (const char* ok : {"jpg", "jpeg", "gif", "png", "bmp", "tif", "tiff"})
    if (e == ok) return e;
  return {};
}

// Job 1234 at position 2 gives the name "1234_002.gif".
std::string signatureImagePath(const DeviceServer& server, std::uint32_t jobNo, int position) {
  const std::string job = std::to_string(jobNo);
  return (fs::path(server.signatureFolder()) / JobFileSubfolder(jobNo) /
          (job + "_" + threeDigitText(position) + ".gif"))
      .string();
}

// Every check on the device's values comes before the first change to disk or database, so Refused
// leaves nothing behind. Failed is kept for folder, file and database trouble, where the same
// reply can succeed on a later try.
Outcome saveBinaryFile(DeviceServer& server, db::Work& work, const DeviceValues& values) {
  std::uint64_t job = 0;
  if (!digitsValue(values.jobId, 0xFFFFFFFFull, job) || job == 0) {
    return server.refuse("Picture or signature", "the job id is not a job number");
  }
  if (values.atPos < 0 || values.atPos > 999) {
    return server.refuse("Picture or signature for job " + std::to_string(job), "position out of range");
  }
  const bool picture = server.traits().pictures && values.fileType == "PICTURE";
  // Only a signature may leave out its extension and becomes a gif; a picture without one is
  // refused below.
  const std::string ext = allowedExtension(values.fileExt.empty() && !picture ? "gif" : values.fileExt);
  if (ext.empty()) {
    return server.refuse("Picture or signature for job " + std::to_string(job), "file extension not allowed");
  }
  // A picture is decoded here only as a check: its base64 text is what gets owed, and writePicture
  // treats text it cannot decode as settled.
  const auto bytes = decodeBase64(values.content);
  if (!bytes) {
    return server.refuse("Picture or signature for job " + std::to_string(job), "the content is not base64");
  }
  const std::uint32_t jobNo = static_cast<std::uint32_t>(job);
  const std::string root = picture ? server.imagesFolder() : server.signatureFolder();
  const fs::path folder = fs::path(root) / JobFileSubfolder(jobNo);
  std::error_code ec;
  if (root.empty() || (fs::create_directories(folder, ec), ec)) {
    server.warn(std::string("Could not create folder for ") + (picture ? "image files" : "Signature files") +
                " \"" + folder.string() + "\". Please stop this program, create manually and restart.");
    return Outcome::Failed;  // the reply waits until the folder can be made
  }
  std::string name = std::to_string(jobNo) + "_" + threeDigitText(values.atPos);
  if (picture) {
    // Named by the time the reply is taken, and owed with the reply's work: written, and
    // the job's list made again, once that work has committed, under this name whenever
    // it is written (a try the server undid owes nothing).
    const std::string stamp = hms(Time::now());
    // Drops the colons from the time: 14:25:30 on job 1234, position 7, gives
    // "1234_007_142530.jpg".
    const std::string file =
        name + "_" + stamp.substr(0, 2) + stamp.substr(3, 2) + stamp.substr(6, 2) + "." + ext;
    if (!services::oweEffect(
            work, {std::string(kPictureEffect), file, values.content},
            [&server](const services::OwedEffect& owed) { return writePicture(server, owed); }))
      return Outcome::Failed;
    return Outcome::Done;
  }
  // A signature is named by its stop: written again by a try that is run again, it
  // replaces itself.
  if (!writeWhole(folder / (name + "." + ext), *bytes)) {
    server.warn("Could not write " + (folder / (name + "." + ext)).string());
    return Outcome::Failed;
  }
  // msglane leaves a check row and has its signature list made again when checkJobCompletion finds
  // the job complete; the other variants remake the list straight away.
  if (server.isMsglane()) {
    if (!ensureJobCheckRow(server, jobNo)) return Outcome::Failed;
  } else {
    UPDATE_JOB_SIGNATURE_LIST(jobNo);
  }
  return Outcome::Done;
}

bool ensureJobCheckRow(DeviceServer& server, std::uint32_t jobNo) {
  using Queue = dict::MDTXOUT_Record;
  table::Rows<Queue> checks;
  const table::RowRead check =
      checks.where(table::eq(&Queue::JOB_NO, jobNo) && table::eq(&Queue::MSG_TYPE, "JOBCHECK")).exists();
  if (check.failed) {
    server.sqlFailed(
        "SELECT * FROM mdtxout WHERE JOB_NO = " + std::to_string(jobNo) + " AND MSG_TYPE = 'JOBCHECK'",
        checks.error().describe());
    return false;
  }
  if (check.found) return true;
  const char* note = server.isMsglane() ? "Waiting for signatures files to be created as image file"
                                        : "Waiting for signatures files to be created as GIF files";
  // The row goes in already marked sent, for driver 0 and no device: it marks the job as waiting
  // and is not a message to deliver.
  return runJobFileSql(
      server,
      "INSERT INTO mdtxout (DRIVER, MDT_ID, MSG_TYPE, MSG_DATE_CREATED, MSG_TIME_CREATED, JOB_NO, "
      "MSG_SENT_FLAG, "
      "MSG_STATUS, MSG_STATUS_DESCR, SENT_BY, MSG_DATA) VALUES (0, '', 'JOBCHECK', ?, ?, ?, 'Y', 'A', "
      "'Wait for Signatures', 'SYSTEM', ?)",
      {Date::today().toSql(), hms(Time::now()), static_cast<long long>(jobNo), std::string(note)});
}

// Both answers start as true and each stop can only turn them false. Example: the job's own stop
// is delivered with 1234_002.gif present, and a leg at position 3 is delivered without an image:
// delivered stays true, signaturesPresent becomes false, and the job gets a check row instead of a
// completedjobs row.
JobCompletion checkJobCompletion(DeviceServer& server, std::uint32_t jobNo) {
  JobCompletion r;
  r.delivered = true;
  r.signaturesPresent = true;
  auto signed_ = [&](int position) {
    const std::string gif = signatureImagePath(server, jobNo, position);
    std::error_code ec;
    // With the error code given, a folder that cannot be read counts as a missing signature
    // instead of throwing.
    if (!fs::exists(gif, ec)) return false;
    fs::path txt = gif;
    txt.replace_extension(".txt");
    fs::remove(txt, ec);  // a text copy is no longer needed once the image exists
    return true;
  };
  {
    db::Statement st;
    if (!st.run(
            "SELECT TIME_PICKED_UP, DATE_PICKED_UP, TO_TIME, TO_DATE, TO_ACTION FROM inv WHERE JOB_NO = ? "
            "FOR UPDATE",
            {static_cast<long long>(jobNo)})) {
      server.sqlFailed("SELECT * FROM inv WHERE JOB_NO = " + std::to_string(jobNo), st.error().describe());
      r.ok = false;
      return r;
    }
    if (!st.fetch()) {
      // No such job: ok stays true, because no statement failed, and nothing is written for it.
      r.delivered = r.signaturesPresent = false;
      return r;
    }
    if (!db::textOf(st, "TIME_PICKED_UP") || !db::textOf(st, "DATE_PICKED_UP")) r.delivered = false;
    // A stop is asked for its signature only once it has both date and time, and never when its
    // action is "P". The job row's own destination is position 2; the legs below carry their own
    // positions.
    if (!db::textOf(st, "TO_TIME") || !db::textOf(st, "TO_DATE")) {
      r.delivered = false;
    } else if (clip(db::textOf(st, "TO_ACTION").value_or("")) != "P" && !signed_(2)) {
      r.signaturesPresent = false;
    }
  }
  {
    db::Statement st;
    if (!st.run(
            "SELECT POSITION, TO_DATE, TO_TIME, TO_ACTION FROM inv_foj WHERE JOB_NO = ? ORDER BY POSITION "
            "FOR UPDATE",
            {static_cast<long long>(jobNo)})) {
      server.sqlFailed("SELECT * FROM inv_foj WHERE JOB_NO = " + std::to_string(jobNo),
                       st.error().describe());
      r.ok = false;
      return r;
    }
    while (st.fetch()) {
      if (db::textOf(st, "TO_DATE") && db::textOf(st, "TO_TIME")) {
        if (clip(db::textOf(st, "TO_ACTION").value_or("")) != "P" &&
            !signed_(static_cast<int>(db::integerOf(st, "POSITION").value_or(0))))
          r.signaturesPresent = false;
      } else {
        r.delivered = false;
      }
    }
  }
  const std::string job = std::to_string(jobNo);
  if (r.delivered && r.signaturesPresent) {
    if (server.isMsglane())
      UPDATE_JOB_SIGNATURE_LIST(jobNo);
    else if (!ensureJobCheckRow(server, jobNo))
      r.ok = false;
    const table::RowRead completed = table::rowExists(
        ACCESS_COMPLETEDJOBS, dict::COMPLETEDJOBS_Record::PRIMARY_KEY, {static_cast<long long>(jobNo)});
    if (completed.failed) {
      r.ok = false;
      return r;
    }
    // Already recorded, so a repeated reply adds no second row and no second log line.
    if (completed.found) return r;
    if (!runJobFileSql(server,
                       "INSERT INTO completedjobs (JOB_NO, DATE_CREATED, TIME_CREATED) VALUES (?, ?, ?)",
                       {static_cast<long long>(jobNo), Date::today().toSql(), hms(Time::now())})) {
      if (server.isMsglane()) (void)ensureJobCheckRow(server, jobNo);
      server.logLine("Completed Job: NOT written to \"completedjobs\"  table: " + job);
      r.ok = false;
      return r;
    }
    using Queue = dict::MDTXOUT_Record;
    if (const table::Changed gone =
            table::deleteWhere(table::eq(&Queue::JOB_NO, jobNo) && table::eq(&Queue::MSG_TYPE, "JOBCHECK"));
        !gone) {
      // The typed delete has no statement text at hand here, so the text for the log is taken from
      // the thread's connection.
      server.sqlFailed(db::Connection::forThread().lastFailedStatement(), gone.error.describe());
      r.ok = false;
      return r;
    }
    server.logLine("Completed Job: written to \"completedjobs\"  table: " + job);
    return r;
  }
  // msglane keeps a check row for any incomplete job. The others want one only when all stops are
  // delivered, which at this point means a signature is missing.
  if (server.isMsglane() || r.delivered)
    if (!ensureJobCheckRow(server, jobNo)) r.ok = false;
  return r;
}

}  // namespace vok::devices
