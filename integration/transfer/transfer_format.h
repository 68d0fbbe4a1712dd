#pragma once
// The customer transfer files' layout: six "~"-separated files, each a header line of
// column names and one line per row, lines ending in CR LF without trailing blanks, cut
// at 2000 characters. Each file's columns are declared once here (name, SQL column and
// format); the run (transfer_files.h) selects them and these functions write the lines.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vok::integration {

enum class ValueFormat {
  Text,           // trailing blanks removed
  Date,           // 2012-02-06
  DateUntrimmed,  // the same (the date picture has no blanks to trim)
  Time,           // 8:05, hours without a leading zero
  TimeUntrimmed,  // 08:05:00
  Number,         // exactly `places` digits after the point, no separators
  Plain,          // the whole number as it is
};

struct TransferColumn {
  const char* name;  // the header's name
  const char* sql;   // the column selected
  ValueFormat format;
  int places = 0;  // Number only
};

struct TransferFileLayout {
  const char* fileName;  // "inv.csv"
  const char* table;     // "inv"
  std::span<const TransferColumn> columns;
  bool closingQuote = false;  // "inv_addc.csv": a double quote after the last value
};

const TransferFileLayout& jobLayout();        // inv.csv
const TransferFileLayout& legLayout();        // inv_foj.csv
const TransferFileLayout& chargeLayout();     // inv_addc.csv
const TransferFileLayout& driverLayout();     // inv_driv.csv
const TransferFileLayout& statementLayout();  // stmnt.csv
const TransferFileLayout& driverLogLayout();  // drivlog.csv

// The select list of a layout's columns, in their order.
std::string selectList(const TransferFileLayout& layout);

// One value as the file shows it; SQL NULL (no date, no time) is an empty field.
std::string formatValue(const std::optional<std::string>& value, const TransferColumn& column);

// The header line and a row's line, each ending in CR LF.
std::string headerLine(const TransferFileLayout& layout);
std::string rowLine(const TransferFileLayout& layout, const std::vector<std::optional<std::string>>& values);

// Joins the fields with "~", cuts the line at 2000 characters, removes trailing blanks
// and adds CR LF.
std::string transferLine(const std::vector<std::string>& fields, std::string_view tail = {});

}  // namespace vok::integration
