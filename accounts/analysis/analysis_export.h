#pragma once
// The export of an analysis report: a CSV file or an Excel workbook (.xlsx) of one
// sheet with the headings in a bold, frozen first row. Each line is a list of cells
// that know both forms: the CSV text (texts quoted as RFC 4180 asks, numbers as the
// report writes them) and the workbook value (texts, numbers with their decimals,
// dates, sums as formulas). Both files are written beside their name and put in place
// only when complete.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/date.h"
#include "platform/base/decimal.h"
#include "platform/report/xlsx_sheet.h"

namespace vok::accounts {

using report::XlsxSheet;

struct ExportCell {
  enum class Kind { Empty, Text, Number, Date, Formula };
  Kind kind = Kind::Empty;
  std::string csv;   // the CSV field as written
  std::string text;  // Text: the value; Formula: the formula
  Decimal value;     // Number, Formula: the value
  int places = 0;    // Number, Formula: decimals shown in the workbook
  vok::Date date;    // Date
  bool bold = false;

  static ExportCell empty() { return {}; }
  // A text: quoted in the CSV file (an inner quote doubled).
  static ExportCell of(const std::string& text);
  // A text the CSV file carries bare (a date or time already in its text form).
  static ExportCell bare(const std::string& text);
  // A number: `csv` is its CSV form.
  static ExportCell number(const Decimal& value, int places, std::string csv);
  // A number whose CSV form is the plain number with its decimals ("1234.50").
  static ExportCell plain(const Decimal& value, int places);
  static ExportCell count(long long value);
  // A date: dd/mm/yyyy in the CSV file (empty for no date), a date in the workbook.
  static ExportCell day(vok::Date value);
  // A workbook formula with the value it gives; the CSV file gets `csv`.
  static ExportCell formula(std::string formula, const Decimal& value, int places, std::string csv);
  // The CSV form in double quotes (a date the file quotes).
  ExportCell& quotedInCsv();
  ExportCell& strong() {
    bold = true;
    return *this;
  }
};

class AnalysisExport {
 public:
  AnalysisExport() = default;
  AnalysisExport(const AnalysisExport&) = delete;
  AnalysisExport& operator=(const AnalysisExport&) = delete;
  ~AnalysisExport();  // an unfinished export leaves no file

  // `type` "XLS" (a workbook) or "CSV". The headings are the workbook's first row and,
  // when `csvHeading` is not empty, the CSV file's first line as it stands.
  bool open(const std::string& type, const std::string& path, const std::vector<std::string>& headings,
            const std::string& csvHeading);
  bool isOpen() const { return open_; }
  bool workbook() const { return type_ == "XLS"; }
  void line(const std::vector<ExportCell>& cells);
  // An empty CSV line, an empty workbook row.
  void blankLine();
  // The workbook row the next line goes to (0 is the heading row).
  std::uint32_t nextRow() const { return row_; }
  // Writes the file and puts it in place; false (and no file) when it failed.
  bool finish();
  const std::string& path() const { return path_; }

 private:
  std::string type_, path_, part_;
  bool open_ = false;
  XlsxSheet book_;
  std::ofstream csv_;
  std::uint32_t row_ = 0;
};

}  // namespace vok::accounts
