/*
 * Reads two comma-separated files line by line and inserts their rows into locfile and distfile.
 * importGrid opens both files, runs the localities and then, only if no database failure stopped
 * them, the distances. Both imports prepare one insert, split and check each line, and hand good
 * rows to a BatchWriter of their own, which opens and commits the transactions. Counts and
 * problems gather in one GridImportResult, and a false return means the import has stopped. finish
 * has to follow the last row, because it commits a batch that is not yet full.
 */
#include "utilities/grid/grid_import.h"

#include <charconv>
#include <fstream>
#include <optional>

#include "platform/base/text_util.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "services/settings/settings_access.h"

namespace vok::utilities {

namespace {

constexpr const char* kLocalityText = "locality file";
constexpr const char* kDistanceText = "distance file";

// The cut comes before the trimming, so leading blanks use up width: with a width of 4, "  1234"
// is first cut to "  12". A field the line does not have comes back empty and is left to the
// caller's checks.
std::string field(const std::vector<std::string>& fields, std::size_t index, std::size_t width) {
  if (index >= fields.size()) return {};
  return clip(left(fields[index].substr(0, width)));
}

// Plain digits within `max`; nullopt otherwise.
std::optional<unsigned long> number(const std::string& text, unsigned long max) {
  if (text.empty()) return std::nullopt;
  unsigned long value = 0;
  // from_chars stops at the first character that is not a digit, so the end must be checked as
  // well: "12a" yields 12 but stops before the "a" and is refused. For an unsigned value it
  // accepts no sign either.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value > max) return std::nullopt;
  return value;
}

std::string where(const char* file, std::size_t line) {
  return std::string(file) + ", line " + std::to_string(line) + ": ";
}

// Adds rows one transaction per batch. `insert` runs one row's statement.
class BatchWriter {
 public:
  // A batch size of 0 falls back to kGridBatchRows; taken as it is, it would commit after each
  // row.
  BatchWriter(GridImportResult& result, const char* file, std::size_t batchRows)
      : result_(result), file_(file), batchRows_(batchRows == 0 ? kGridBatchRows : batchRows) {}

  // False when a database failure stopped the import.
  bool add(std::size_t line, db::Statement& insert, const std::vector<db::Param>& params,
           std::size_t& added) {
    if (!tx_) tx_.emplace();
    if (!tx_->ok()) return fail(line, db::plainReason(tx_->failure().error));
    if (!insert.execute(params)) {
      if (insert.error().kind != db::ErrorKind::DuplicateKey)
        return fail(line, db::plainReason(insert.error()));
      result_.problems.push_back(where(file_, line) + "already there, left out");
    } else {
      ++pending_;
    }
    // Duplicates count towards the batch size but not towards pending_: 3000 rows with 10
    // duplicates among them commit together and add 2990. Rows the callers refuse do not get here
    // and count in neither.
    if (++inBatch_ >= batchRows_) return commit(line, added);
    return true;
  }
  // With 3500 rows in batches of 3000, add commits the first 3000 and this the other 500. No open
  // transaction means no row is waiting, which counts as success.
  bool finish(std::size_t line, std::size_t& added) { return !tx_ || commit(line, added); }

 private:
  bool commit(std::size_t line, std::size_t& added) {
    const bool ok = tx_->finish().done;
    if (!ok) return fail(line, db::plainReason(tx_->failure().error));
    tx_.reset();
    // Raised only after the commit has succeeded, so the total holds no rows that were undone.
    added += pending_;
    pending_ = inBatch_ = 0;
    ++result_.batchesCommitted;
    return true;
  }
  bool fail(std::size_t line, const std::string& why) {
    tx_.reset();  // undoes the batch
    result_.problems.push_back(where(file_, line) + "the database refused the row (" + why +
                               "); its batch of " + std::to_string(inBatch_ + 1) +
                               " rows was undone and the import stopped");
    result_.stopped = true;
    pending_ = inBatch_ = 0;
    return false;
  }

  GridImportResult& result_;
  const char* file_;
  std::size_t batchRows_;
  std::optional<db::Work> tx_;
  std::size_t inBatch_ = 0;
  std::size_t pending_ = 0;
};

void report(const GridImportRequest& r, const char* phase, const std::string& item) {
  if (r.progress) r.progress(phase, item);
}

bool importLocalities(const GridImportRequest& request, std::istream& in, GridImportResult& result) {
  std::string state = clip(GET_SYSTABLE_VALUE(kGridStateSetting)).substr(0, 3);
  if (state.empty()) state = kDefaultGridState;
  db::Statement insert;
  if (!insert.prepare("INSERT INTO locfile (LOC, STATE, PCODE, COUNTRY, GRID_NO) VALUES (?, ?, ?, ?, ?)")) {
    result.problems.push_back(where(kLocalityText, 0) + db::plainReason(insert.error()));
    result.stopped = true;
    return false;
  }
  BatchWriter writer(result, kLocalityText, request.batchRows);
  std::string text;
  std::size_t line = 0;
  while (std::getline(in, text)) {
    ++line;
    std::vector<std::string> fields = splitCsvLine(text);
    // splitCsvLine returns at least one field, so fields[0] exists even for an empty line. The
    // line was counted above, which keeps the reported line numbers in step with the file.
    if (fields.size() == 1 && clip(fields[0]).empty()) continue;  // a blank line
    const std::string name = field(fields, 1, 30);
    report(request, "Upload Locfile", name);
    auto grid = number(field(fields, 0, 4), 9999);
    if (!grid || name.empty()) {
      result.problems.push_back(where(kLocalityText, line) +
                                (grid ? "the name is empty" : "the grid number is not a number") +
                                ", left out");
      continue;
    }
    std::string rowState = field(fields, 10, 3);
    if (rowState.empty()) rowState = state;
    std::vector<db::Param> params{name, upper(rowState), field(fields, 2, 4), std::string(kGridCountry),
                                  static_cast<long long>(*grid)};
    // After a failure the writer holds no transaction and finish would answer true, so the loop
    // must leave with false here.
    if (!writer.add(line, insert, params, result.localitiesAdded)) return false;
  }
  return writer.finish(line, result.localitiesAdded);
}

// Works like importLocalities, but all three fields must be numbers. A pair is inserted in the
// direction the file gives it; no reverse row is added.
bool importDistances(const GridImportRequest& request, std::istream& in, GridImportResult& result) {
  db::Statement insert;
  if (!insert.prepare("INSERT INTO distfile (FR_GRID_NO, TO_GRID_NO, KM) VALUES (?, ?, ?)")) {
    result.problems.push_back(where(kDistanceText, 0) + db::plainReason(insert.error()));
    result.stopped = true;
    return false;
  }
  BatchWriter writer(result, kDistanceText, request.batchRows);
  std::string text;
  std::size_t line = 0;
  while (std::getline(in, text)) {
    ++line;
    std::vector<std::string> fields = splitCsvLine(text);
    if (fields.size() == 1 && clip(fields[0]).empty()) continue;
    const std::string from = field(fields, 0, 4);
    report(request, "Upload Distfile", from);
    auto fr = number(from, 9999);
    auto to = number(field(fields, 1, 4), 9999);
    auto km = number(field(fields, 2, 4), 9999);
    if (!fr || !to || !km) {
      result.problems.push_back(where(kDistanceText, line) +
                                "a grid number or the kilometres is not a number" + ", left out");
      continue;
    }
    std::vector<db::Param> params{static_cast<long long>(*fr), static_cast<long long>(*to),
                                  static_cast<long long>(*km)};
    if (!writer.add(line, insert, params, result.distancesAdded)) return false;
  }
  return writer.finish(line, result.distancesAdded);
}

}  // namespace

// Starts with one empty field and adds another at each unquoted comma, so "a,,b" gives three
// fields and an empty line one. A quote that is not closed takes in the rest of the line, commas
// included.
std::vector<std::string> splitCsvLine(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quoted) {
      // Has to come before the test for a closing quote, or a doubled quote would end the quoting
      // and be lost from the text.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

GridImportResult importGrid(const GridImportRequest& request) {
  GridImportResult result;
  if (clip(request.localityFile).empty() || clip(request.distanceFile).empty()) {
    result.refusal = "Enter the text file names for location and or kilometres";
    return result;
  }
  // Both files are opened before the first insert, so a missing distance file leaves the tables
  // untouched.
  std::ifstream localities(clip(request.localityFile), std::ios::binary);
  std::ifstream distances(clip(request.distanceFile), std::ios::binary);
  if (!localities)
    result.refusal = "Cannot Open CSV locfile";
  else if (!distances)
    result.refusal = "Cannot Open CSV distance file";
  if (!result.refusal.empty()) return result;
  if (importLocalities(request, localities, result)) importDistances(request, distances, result);
  return result;
}

}  // namespace vok::utilities
