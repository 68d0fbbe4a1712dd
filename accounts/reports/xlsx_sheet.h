#pragma once
// A one-sheet Excel workbook (.xlsx, through libxlsxwriter): text cells, numbers as
// numbers with a number of decimals, dates as dates, columns fitted to what they hold.
// The workbook is written beside its name and renamed only when complete, so a failed
// or abandoned export never leaves a finished-looking file or replaces an older one.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/date.h"
#include "platform/base/decimal.h"

namespace vok::accounts {

class XlsxSheet {
 public:
  XlsxSheet();
  ~XlsxSheet();  // abandons an unfinished workbook
  XlsxSheet(const XlsxSheet&) = delete;
  XlsxSheet& operator=(const XlsxSheet&) = delete;

  // Starts the workbook that `finish()` writes as `path`. False when it cannot start.
  bool open(const std::string& path);
  // Row and column from 0.
  void text(std::uint32_t row, std::uint16_t col, const std::string& value, bool bold = false);
  void number(std::uint32_t row, std::uint16_t col, const Decimal& value, int places);
  void date(std::uint32_t row, std::uint16_t col, Date value);  // shown "dd mmm yyyy"; empty: blank
  // Writes the file and puts it in place. False (and no file) when it could not be written.
  bool finish();
  // Drops the workbook; nothing is written.
  void abandon();
  const std::string& error() const { return error_; }

 private:
  struct Book;
  void fit(std::uint16_t col, std::size_t chars);
  std::unique_ptr<Book> book_;
  std::string path_, partPath_, error_;
  std::vector<std::size_t> widths_;
};

}  // namespace vok::accounts
