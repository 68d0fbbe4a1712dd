/*
 * Writes a workbook with libxlsxwriter under a temporary name and renames it to the wanted path
 * once it is complete. Between `open` and `finish` or `abandon`, `book_` is set; without it the
 * cell writers do nothing. Each writer also records how wide its content is in `widths_`, which is
 * applied to the current sheet just before it is left or the workbook is closed.
 */
#include "platform/report/xlsx_sheet.h"

#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <utility>

namespace vok::report {

// The pointers belong to the workbook and are freed by `workbook_close`, so a Book may be dropped
// only after that call, and its formats cannot serve another workbook.
struct XlsxSheet::Book {
  lxw_workbook* workbook = nullptr;
  lxw_worksheet* sheet = nullptr;
  lxw_format* bold = nullptr;
  lxw_format* date = nullptr;
  std::map<std::pair<int, bool>, lxw_format*> numbers;  // by decimal places and boldness
};

XlsxSheet::XlsxSheet() = default;

XlsxSheet::~XlsxSheet() { abandon(); }

bool XlsxSheet::open(const std::string& path, const std::string& firstSheet) {
  abandon();
  path_ = path;
  // Beside the file, in its folder, so the final rename stays within one file system.
  partPath_ = path + ".part" + std::to_string(::getpid());
  book_ = std::make_unique<Book>();
  lxw_workbook_options options{};
  // Rows stay in memory until the close, so cells may be written in any order and column widths
  // set after the data.
  options.constant_memory = LXW_FALSE;
  book_->workbook = workbook_new_opt(partPath_.c_str(), &options);
  if (!book_->workbook) {
    error_ = "the workbook could not be started";
    book_.reset();
    return false;
  }
  book_->bold = workbook_add_format(book_->workbook);
  format_set_bold(book_->bold);
  book_->date = workbook_add_format(book_->workbook);
  format_set_num_format(book_->date, "dd mmm yyyy");
  widths_.clear();
  // A null name lets the library choose one, such as Sheet1.
  book_->sheet = workbook_add_worksheet(book_->workbook, firstSheet.empty() ? nullptr : firstSheet.c_str());
  return true;
}

void XlsxSheet::addSheet(const std::string& name) {
  if (!book_) return;
  // Has to come before the widths are cleared and `sheet` changes, or the old sheet would keep its
  // default column widths.
  fitColumns();
  widths_.clear();
  book_->sheet = workbook_add_worksheet(book_->workbook, name.empty() ? nullptr : name.c_str());
}

void XlsxSheet::freezeRows(std::uint32_t rows) {
  if (book_ && book_->sheet) worksheet_freeze_panes(book_->sheet, rows, 0);
}

void XlsxSheet::fit(std::uint16_t col, std::size_t chars) {
  if (widths_.size() <= col) widths_.resize(col + 1u, 0);
  widths_[col] = std::max(widths_[col], chars);
}

void XlsxSheet::fitColumns() {
  if (!book_ || !book_->sheet) return;
  // Columns with no recorded width keep the default; a longest entry of 14 characters gives a
  // width of 16.
  for (std::size_t c = 0; c < widths_.size(); ++c)
    if (widths_[c] > 0)
      worksheet_set_column(book_->sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                           static_cast<double>(widths_[c]) + 2, nullptr);
}

void XlsxSheet::text(std::uint32_t row, std::uint16_t col, const std::string& value, bool bold) {
  if (!book_) return;
  worksheet_write_string(book_->sheet, row, col, value.c_str(), bold ? book_->bold : nullptr);
  std::size_t chars = 0;
  // Counts characters rather than bytes by skipping UTF-8 continuation bytes: "é" is two bytes but
  // adds one.
  for (unsigned char c : value) chars += (c & 0xC0) != 0x80;
  fit(col, chars + (bold ? 1 : 0));
}

namespace {

lxw_format* numberFormat(lxw_workbook* workbook, std::map<std::pair<int, bool>, lxw_format*>& formats,
                         int places, bool bold) {
  // One format per pair of places and boldness, made at first use and shared by later cells. Two
  // places give "#,##0.00"; zero or fewer give "0", without thousands separators.
  lxw_format*& format = formats[{places, bold}];
  if (!format) {
    format = workbook_add_format(workbook);
    std::string pattern = places > 0 ? "#,##0." + std::string(static_cast<std::size_t>(places), '0') : "0";
    format_set_num_format(format, pattern.c_str());
    if (bold) format_set_bold(format);
  }
  return format;
}

}  // namespace

void XlsxSheet::number(std::uint32_t row, std::uint16_t col, const Decimal& value, int places, bool bold) {
  if (!book_) return;
  std::string shown = value.toString();
  worksheet_write_number(book_->sheet, row, col, std::stod(shown),
                         numberFormat(book_->workbook, book_->numbers, places, bold));
  // A third more leaves room for the separators the format adds: 1234567.89 has 10 characters, is
  // given 13 and shows as 12.
  fit(col, shown.size() + shown.size() / 3 + (bold ? 1 : 0));
}

void XlsxSheet::sum(std::uint32_t row, std::uint16_t col, const std::string& range, const Decimal& value,
                    int places, bool bold) {
  formula(row, col, "=SUM(" + range + ")", value, places, bold);
}

void XlsxSheet::formula(std::uint32_t row, std::uint16_t col, const std::string& formula,
                        const Decimal& value, int places, bool bold) {
  if (!book_) return;
  std::string shown = value.toString();
  // The value is stored as the formula's result, which programs that do not recalculate will show,
  // so the caller has to pass the figure the formula would give.
  worksheet_write_formula_num(book_->sheet, row, col, formula.c_str(),
                              numberFormat(book_->workbook, book_->numbers, places, bold), std::stod(shown));
  fit(col, shown.size() + shown.size() / 3 + (bold ? 1 : 0));
}

void XlsxSheet::date(std::uint32_t row, std::uint16_t col, Date value) {
  if (!book_) return;
  if (value.empty()) {
    // The empty cell still carries the date format, so a date typed into it later looks like the
    // others.
    worksheet_write_blank(book_->sheet, row, col, book_->date);
    return;
  }
  lxw_datetime when{value.year(), value.month(), value.day(), 0, 0, 0.0};
  worksheet_write_datetime(book_->sheet, row, col, &when, book_->date);
  // The length of a date such as "05 Mar 2024".
  fit(col, 11);
}

std::string XlsxSheet::cellName(std::uint32_t row, std::uint16_t col) {
  char name[LXW_MAX_CELL_NAME_LENGTH];
  // Row and column count from zero: (0, 0) is A1 and (9, 2) is C10.
  lxw_rowcol_to_cell(name, row, col);
  return name;
}

bool XlsxSheet::finish() {
  if (!book_) return false;
  fitColumns();
  lxw_error result = workbook_close(book_->workbook);
  // The close frees the workbook even when it fails, so the book is dropped before the result is
  // looked at; a later `abandon()` then has nothing to close twice.
  book_.reset();
  std::error_code ec;
  if (result != LXW_NO_ERROR) {
    error_ = lxw_strerror(result);
    std::filesystem::remove(partPath_, ec);
    return false;
  }
  // Until this rename a file already at the target path is untouched, so a failed close leaves it
  // as it was.
  std::filesystem::rename(partPath_, path_, ec);
  if (ec) {
    // Taken before the removal, which overwrites `ec`.
    error_ = ec.message();
    std::filesystem::remove(partPath_, ec);
    return false;
  }
  return true;
}

void XlsxSheet::abandon() {
  if (!book_) return;
  // Closing is the only way to free the workbook; what it wrote is removed.
  (void)workbook_close(book_->workbook);
  book_.reset();
  std::error_code ec;
  std::filesystem::remove(partPath_, ec);
}

}  // namespace vok::report
