/*
 * Carries report rows into a CSV stream or an XlsxSheet, picked by the type given to `open`: "XLS"
 * takes the workbook, other types take the CSV branch. The ExportCell factories fill the CSV text
 * and the workbook value together, so callers build a row once and `line` picks the form. Calls go
 * `open`, then `line` and `blankLine`, then `finish`; `open_` guards the order, and rows sent
 * outside it are dropped. The CSV is written under a temporary name that `finish` renames.
 */
#include "accounts/analysis/analysis_export.h"

#include <unistd.h>

#include <filesystem>

#include "platform/base/picture.h"
#include "platform/base/text_util.h"

namespace vok::accounts {

ExportCell ExportCell::of(const std::string& text) {
  ExportCell c;
  c.kind = Kind::Text;
  c.text = text;
  c.csv = quoteCsv(text);
  return c;
}

ExportCell ExportCell::bare(const std::string& text) {
  ExportCell c = of(text);
  // A bare field must still be one field: anything a CSV reader would take apart is quoted.
  if (text.find_first_of(",\"\r\n") == std::string::npos) c.csv = text;
  return c;
}

ExportCell ExportCell::number(const Decimal& value, int places, std::string csv) {
  ExportCell c;
  c.kind = Kind::Number;
  c.value = value;
  c.places = places;
  c.csv = std::move(csv);
  return c;
}

ExportCell ExportCell::plain(const Decimal& value, int places) {
  return number(value, places, value.rescaled(places).toString());
}

ExportCell ExportCell::count(long long value) { return number(Decimal(value), 0, std::to_string(value)); }

ExportCell ExportCell::day(vok::Date value) {
  ExportCell c;
  c.kind = Kind::Date;
  c.date = value;
  c.csv = value.empty() ? std::string() : formatDate(value, "@d6");
  return c;
}

// Wraps whatever `csv` holds at the time, so call it once and last: a second call would quote the
// quotes.
ExportCell& ExportCell::quotedInCsv() {
  csv = quoteCsv(csv);
  return *this;
}

ExportCell ExportCell::formula(std::string formula, const Decimal& value, int places, std::string csv) {
  ExportCell c;
  c.kind = Kind::Formula;
  c.text = std::move(formula);
  c.value = value;
  c.places = places;
  c.csv = std::move(csv);
  return c;
}

AnalysisExport::~AnalysisExport() {
  if (!open_) return;
  book_.abandon();
  if (csv_.is_open()) {
    csv_.close();
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove(part_, ec);
  }
}

bool AnalysisExport::open(const std::string& type, const std::string& path,
                          const std::vector<std::string>& headings, const std::string& csvHeading) {
  type_ = type;
  path_ = path;
  row_ = 0;
  if (type == "XLS") {
    if (!book_.open(path)) return false;
    for (std::size_t c = 0; c < headings.size(); ++c)
      book_.text(0, static_cast<std::uint16_t>(c), headings[c], true);
    if (!headings.empty()) {
      book_.freezeRows(1);
      row_ = 1;
    }
    open_ = true;
    return true;
  }
  // The process id keeps two processes exporting to one path off each other's part file, as in
  // "a.CSV.part4711".
  part_ = path + ".part" + std::to_string(::getpid());
  csv_.open(part_, std::ios::binary | std::ios::trunc);
  if (!csv_) return false;
  if (!csvHeading.empty()) csv_ << csvHeading << "\r\n";
  open_ = true;
  return true;
}

void AnalysisExport::line(const std::vector<ExportCell>& cells) {
  if (!open_) return;
  if (type_ == "XLS") {
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const ExportCell& c = cells[i];
      auto col = static_cast<std::uint16_t>(i);
      switch (c.kind) {
        // Writes nothing, yet its index still uses up the column, so later cells stay under their
        // headings.
        case ExportCell::Kind::Empty:
          break;
        case ExportCell::Kind::Text:
          book_.text(row_, col, c.text, c.bold);
          break;
        case ExportCell::Kind::Number:
          book_.number(row_, col, c.value, c.places, c.bold);
          break;
        case ExportCell::Kind::Date:
          book_.date(row_, col, c.date);
          break;
        case ExportCell::Kind::Formula:
          book_.formula(row_, col, c.text, c.value, c.places, c.bold);
          break;
      }
    }
    ++row_;
    return;
  }
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? "," : "") + cells[i].csv;
  csv_ << line << "\r\n";
}

void AnalysisExport::blankLine() {
  if (!open_) return;
  if (type_ == "XLS")
    ++row_;
  else
    csv_ << "\r\n";
}

bool AnalysisExport::finish() {
  if (!open_) return false;
  // Cleared first, so the destructor leaves the finished file alone and a second call answers
  // false.
  open_ = false;
  if (type_ == "XLS") return book_.finish();
  csv_.close();
  std::error_code ec;
  // A write error earlier in the file stays set on the stream and skips the rename; otherwise the
  // comma expression renames first and then tests `ec`.
  if (!csv_ || (std::filesystem::rename(part_, path_, ec), ec)) {
    std::filesystem::remove(part_, ec);
    return false;
  }
  return true;
}

}  // namespace vok::accounts
