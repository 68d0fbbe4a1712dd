#pragma once
// An Excel workbook (.xlsx, through libxlsxwriter) of one or more sheets: text cells,
// numbers as numbers with a number of decimals, dates as dates, sums as formulas (with
// their value, so a reader that does not calculate sees it too), bold cells, a frozen
// heading row and columns fitted to what they hold. The workbook is written beside its
// name and renamed only when complete, so a failed or abandoned export never leaves a
// finished-looking file or replaces an older one.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/date.h"
#include "platform/base/decimal.h"

namespace vok::report {

class XlsxSheet {
 public:
  XlsxSheet();
  ~XlsxSheet();  // abandons an unfinished workbook
  XlsxSheet(const XlsxSheet&) = delete;
  XlsxSheet& operator=(const XlsxSheet&) = delete;

  // Starts the workbook that `finish()` writes as `path`, with its first sheet (named
  // `firstSheet`, or "Sheet1") current. False when it cannot start.
  bool open(const std::string& path, const std::string& firstSheet = {});
  // Adds a sheet after the others and makes it the current one.
  void addSheet(const std::string& name);
  // Keeps the first `rows` rows of the current sheet in view while scrolling.
  void freezeRows(std::uint32_t rows);
  // Row and column from 0, on the current sheet.
  void text(std::uint32_t row, std::uint16_t col, const std::string& value, bool bold = false);
  void number(std::uint32_t row, std::uint16_t col, const Decimal& value, int places, bool bold = false);
  void date(std::uint32_t row, std::uint16_t col, Date value);  // shown "dd mmm yyyy"; empty: blank
  // "=SUM(range)" (range such as "D2:D9") holding `value`, the sum as it was worked out.
  void sum(std::uint32_t row, std::uint16_t col, const std::string& range, const Decimal& value, int places,
           bool bold = false);
  // A formula ("=SUMIF(...)") holding `value`, its result as it was worked out.
  void formula(std::uint32_t row, std::uint16_t col, const std::string& formula, const Decimal& value,
               int places, bool bold = false);
  // A cell's name: row 0, column 3 is "D1".
  static std::string cellName(std::uint32_t row, std::uint16_t col);
  // Writes the file and puts it in place. False (and no file) when it could not be written.
  bool finish();
  // Drops the workbook; nothing is written.
  void abandon();
  const std::string& error() const { return error_; }

 private:
  struct Book;
  void fit(std::uint16_t col, std::size_t chars);
  void fitColumns();
  std::unique_ptr<Book> book_;
  std::string path_, partPath_, error_;
  std::vector<std::size_t> widths_;  // of the current sheet
};

}  // namespace vok::report
