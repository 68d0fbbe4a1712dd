/*
 * Turns database rows into the text lines of the six transfer files. Each layout ties a file name
 * and a table to an ordered column list, and that one list drives the SELECT list, the header line
 * and the fields of each row, so the three stay in step. `rowLine` passes each value through
 * `formatValue` and joins the results in `transferLine`, which adds the separators, the length
 * limit and the line end.
 */
#include "integration/transfer/transfer_format.h"

#include <array>
#include <cctype>

#include "platform/base/text_util.h"

namespace vok::integration {

namespace {

using F = ValueFormat;

// The order here is the order in the file. `ExportTransferFiles` also takes the job number from
// index 5 of a selected row, so JOB_NO must stay sixth unless that constant moves with it.
constexpr std::array kJobColumns{
    TransferColumn{"BRANCH", "BRANCH", F::Text},
    TransferColumn{"CLIENT_CODE", "CLIENT_CODE", F::Text},
    TransferColumn{"BOOKED_BY", "BOOKED_BY", F::Text},
    TransferColumn{"BOOKED_VIA", "BOOKED_VIA", F::Text},
    TransferColumn{"JOB_DATE", "JOB_DATE", F::DateUntrimmed},
    TransferColumn{"JOB_NO", "JOB_NO", F::Number, 0},
    TransferColumn{"TIME_READY", "TIME_READY", F::Time},
    TransferColumn{"DELIVER_BY_TIME", "DELIVER_BY_TIME", F::Time},
    TransferColumn{"TIME_DESPATCHED", "TIME_DESPATCHED", F::Time},
    TransferColumn{"TIME_ACCEPTED", "TIME_ACCEPTED", F::Time},
    TransferColumn{"TIME_PICKED_UP", "TIME_PICKED_UP", F::Time},
    TransferColumn{"TIME_DELIVERED", "TIME_DELIVERED", F::Time},
    TransferColumn{"DATE_DELIVERED", "DATE_DELIVERED", F::Date},
    TransferColumn{"POD_NAME", "POD_NAME", F::Text},
    TransferColumn{"SERVICE", "SERVICE", F::Text},
    TransferColumn{"FR_LOC", "FR_LOC", F::Text},
    TransferColumn{"FR_DET1", "FR_DET1", F::Text},
    TransferColumn{"FR_DET2", "FR_DET2", F::Text},
    TransferColumn{"FR_DET3", "FR_DET3", F::Text},
    TransferColumn{"FR_DET4", "FR_DET4", F::Text},
    TransferColumn{"TO_LOC", "TO_LOC", F::Text},
    TransferColumn{"TO_DET1", "TO_DET1", F::Text},
    TransferColumn{"TO_DET2", "TO_DET2", F::Text},
    TransferColumn{"TO_DET3", "TO_DET3", F::Text},
    TransferColumn{"TO_DET4", "TO_DET4", F::Text},
    TransferColumn{"TO_ACTION", "TO_ACTION", F::Text},
    TransferColumn{"REFERENCE", "REFERENCE", F::Text},
    TransferColumn{"ORDER_NO", "ORDER_NO", F::Text},
    TransferColumn{"COST_CENTRE", "COST_CENTRE", F::Text},
    TransferColumn{"WEIGHT", "WEIGHT", F::Number, 1},
    TransferColumn{"AIRFREIGHT_WEIGHT", "AIRFREIGHT_WEIGHT", F::Number, 1},
    TransferColumn{"CUBIC", "CUBIC", F::Number, 3},
    TransferColumn{"ITEMS", "ITEMS", F::Number, 0},
    TransferColumn{"KM", "KM", F::Number, 0},
    TransferColumn{"INV_CHG", "INV_CHG", F::Number, 2},
    TransferColumn{"GST_AMT", "GST_AMT", F::Number, 2},
    TransferColumn{"FUEL_SURCHARGE_AMT", "FUEL_SURCHARGE_AMT", F::Number, 2},
    TransferColumn{"TOLL_CHG", "TOLL_CHG", F::Number, 2},
    TransferColumn{"WAITING_TIME_CHG", "WAITING_TIME_CHG", F::Number, 2},
    TransferColumn{"INS_AMT", "INS_AMT", F::Number, 2},
    TransferColumn{"DATE_BILLED", "DATE_BILLED", F::Date},
    TransferColumn{"DATE_CREATED", "DATE_CREATED", F::Date},
    TransferColumn{"TIME_CREATED", "TIME_CREATED", F::Time},
    TransferColumn{"WAIT_TIME", "WAIT_TIME", F::Time},
    TransferColumn{"HIRE_TIME", "HIRE_TIME", F::Time},
    TransferColumn{"DATE_BILLED", "DATE_BILLED", F::Date},  // twice: the receiver counts on 47 columns
    TransferColumn{"INVOICE_BILLED", "INVOICE_BILLED", F::Number, 0},
};

// JOB_NO comes first, as in the charge and driver lists, and ties the row to its line in inv.csv.
// WEIGHT and CUBIC use the same places as in the job list, so a weight of 2.25 goes out as 2.3 in
// both files.
constexpr std::array kLegColumns{
    TransferColumn{"JOB_NO", "JOB_NO", F::Number, 0},    TransferColumn{"POD_NAME", "POD_NAME", F::Text},
    TransferColumn{"SERVICE", "SERVICE", F::Text},       TransferColumn{"TO_LOC", "TO_LOC", F::Text},
    TransferColumn{"TO_DET1", "TO_DET1", F::Text},       TransferColumn{"TO_DET2", "TO_DET2", F::Text},
    TransferColumn{"TO_DET3", "TO_DET3", F::Text},       TransferColumn{"TO_DET4", "TO_DET4", F::Text},
    TransferColumn{"TO_ACTION", "TO_ACTION", F::Text},   TransferColumn{"TO_DATE", "TO_DATE", F::Date},
    TransferColumn{"TO_TIME", "TO_TIME", F::Time},       TransferColumn{"WEIGHT", "WEIGHT", F::Number, 1},
    TransferColumn{"CUBIC", "CUBIC", F::Number, 3},      TransferColumn{"ITEMS", "ITEMS", F::Number, 0},
    TransferColumn{"WAIT_TIME", "WAIT_TIME", F::Time},   TransferColumn{"HIRE_TIME", "HIRE_TIME", F::Time},
    TransferColumn{"GOODS_COND", "GOODS_COND", F::Text},
};

// DESCRIPTION is last, so the closing quote this layout asks for stands directly after its text:
// `12~5.00~3.00~Parking"`.
constexpr std::array kChargeColumns{
    TransferColumn{"JOB_NO", "JOB_NO", F::Number, 0},
    TransferColumn{"CHARGE_AMT", "CHARGE_AMT", F::Number, 2},
    TransferColumn{"COST_AMT", "COST_AMT", F::Number, 2},
    TransferColumn{"DESCRIPTION", "DESCRIPTION", F::Text},
};

// The driver code is a number here, so "007" goes out as "7"; the driver log sends the code as
// `Plain` and keeps "007".
constexpr std::array kDriverColumns{
    TransferColumn{"JOB_NO", "JOB_NO", F::Number, 0},
    TransferColumn{"DRIVER_CODE", "DRIVER_CODE", F::Number, 0},
    TransferColumn{"PAY_OVERRIDE", "PAY_OVERRIDE", F::Number, 2},
};

// An amount that is null leaves its field empty, while a stored 0 goes out as "0.00".
constexpr std::array kStatementColumns{
    TransferColumn{"CLIENT_CODE", "CLIENT_CODE", F::Text},
    TransferColumn{"STMNT_DATE", "STMNT_DATE", F::DateUntrimmed},
    TransferColumn{"STMNT_NO", "STMNT_NO", F::Number, 0},
    TransferColumn{"STMNT_AMT", "STMNT_AMT", F::Number, 2},
    TransferColumn{"STMNT_AMT_OS", "STMNT_AMT_OS", F::Number, 2},
    TransferColumn{"GST_CHARGES", "GST_CHARGES", F::Number, 2},
    TransferColumn{"GST_CREDITS", "GST_CREDITS", F::Number, 2},
    TransferColumn{"ADMIN_CHARGE", "ADMIN_CHARGE", F::Number, 2},
    TransferColumn{"FUEL_CHARGE", "FUEL_CHARGE", F::Number, 2},
    TransferColumn{"CC_CHARGE", "CC_CHARGE", F::Number, 2},
    TransferColumn{"TOLL_CHARGE", "TOLL_CHARGE", F::Number, 2},
};

// The log times use `TimeUntrimmed`, which gives 08:05:30 in full, where the job file's `Time`
// gives 8:05.
constexpr std::array kDriverLogColumns{
    TransferColumn{"BRANCH", "BRANCH", F::Text},
    TransferColumn{"DRIVER_CODE", "DRIVER_CODE", F::Plain},
    TransferColumn{"LOG_DATE", "LOG_DATE", F::DateUntrimmed},
    TransferColumn{"LOG_ON", "LOG_ON", F::TimeUntrimmed},
    TransferColumn{"LOG_OFF", "LOG_OFF", F::TimeUntrimmed},
};

// Covers the fields, separators and closing quote of a line; the line end is added on top.
constexpr std::size_t kLineLimit = 2000;

// Strips blanks only; tabs and line breaks at the end stay.
std::string trimRight(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return std::string(text.substr(0, end));
}

std::string trim(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  return trimRight(text.substr(start));
}

// A value is one field of one line: a line break would split its record in two and a
// "~" its field (every later column of the line would shift). The format has no quoting
// or escape, so a line break goes out as a blank and a "~" as a "-".
std::string oneField(std::string text) {
  // Characters are replaced one for one, so the length is kept and a CR LF pair becomes two
  // blanks.
  for (char& c : text)
    if (c == '\r' || c == '\n')
      c = ' ';
    else if (c == '~')
      c = '-';
  return text;
}

// hh:mm[:ss[.ff]] as the server gives a time; false for anything else.
bool clockParts(std::string_view text, int& h, int& m, int& s) {
  h = m = s = 0;
  std::size_t i = 0;
  // Reads at most `most` digits from `i` onward and moves `i` past them; false when there is no
  // digit at all.
  auto number = [&](int& out, std::size_t most) {
    std::size_t digits = 0;
    out = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && digits < most) {
      out = out * 10 + (text[i] - '0');
      ++i;
      ++digits;
    }
    return digits > 0;
  };
  // Hours may have three digits, since a server's time value can be a duration such as 123:05:00.
  // The order of the tests matters: the end of the text is checked before `text[i++]` reads the
  // colon. What follows the seconds is not looked at, so 08:05:59.9 gives 8, 5 and 59, without
  // rounding up.
  if (!number(h, 3) || i >= text.size() || text[i++] != ':' || !number(m, 2)) return false;
  if (i < text.size() && text[i] == ':') {
    ++i;
    if (!number(s, 2)) return false;
  }
  return true;
}

// Pads but does not cut: 5 gives "05" and 123 stays "123".
std::string twoDigits(int v) {
  std::string out = std::to_string(v);
  return out.size() < 2 ? "0" + out : out;
}

// The decimal text rounded half away from zero to `places` digits after the point.
std::string fixedPlaces(std::string_view text, int places) {
  // Works on the digits as text, so no binary fraction can shift a cent. The sign is set aside
  // first and put back at the end. Text that is empty counts as zero and gives "0.00" at two
  // places, while "1e5" or "1.2.3" is returned trimmed but otherwise unchanged.
  std::string value = trim(text);
  bool negative = false;
  if (!value.empty() && (value[0] == '-' || value[0] == '+')) {
    negative = value[0] == '-';
    value.erase(0, 1);
  }
  const auto point = value.find('.');
  std::string whole = value.substr(0, point);
  std::string fraction = point == std::string::npos ? "" : value.substr(point + 1);
  for (char c : whole + fraction)
    if (!std::isdigit(static_cast<unsigned char>(c))) return trim(text);  // not a number: as it stands
  if (whole.empty()) whole = "0";
  // The first dropped digit alone decides: 2.449 to one place looks at the second 4 and stays 2.4.
  // The size test comes first so that `fraction[places]` exists.
  const bool roundUp = fraction.size() > static_cast<std::size_t>(places) && fraction[places] >= '5';
  fraction.resize(places, '0');
  std::string digits = whole + fraction;
  if (roundUp) {
    // The carry runs from the last kept digit to the left through any nines. For 9.996 at two
    // places the digits 999 become 000, the loop runs off the front and a 1 is put before them,
    // giving 1000 and so 10.00.
    int i = static_cast<int>(digits.size()) - 1;
    for (; i >= 0; --i) {
      if (digits[i] == '9') {
        digits[i] = '0';
      } else {
        ++digits[i];
        break;
      }
    }
    if (i < 0) digits.insert(digits.begin(), '1');
  }
  // Counted from the right after the carry, because the carry may have added a digit in front.
  std::size_t wholeDigits = digits.size() - places;
  std::string out = digits.substr(0, wholeDigits);
  while (out.size() > 1 && out[0] == '0') out.erase(0, 1);
  if (places > 0) out += "." + digits.substr(wholeDigits);
  // The sign returns only if a digit other than 0 is left: -0.005 at two places gives -0.01, but
  // -0.004 gives 0.00.
  if (negative && out.find_first_not_of("0.") != std::string::npos) out.insert(out.begin(), '-');
  return out;
}

}  // namespace

// Each function builds its layout once, on first call, and keeps it until the program ends.
// Holders of the reference, such as `StagedFile`, rely on that.
#define VOK_LAYOUT(fn, file, table, columns, quote)                      \
  const TransferFileLayout& fn() {                                       \
    static const TransferFileLayout layout{file, table, columns, quote}; \
    return layout;                                                       \
  }
// The file name is used both in the staging folder and at the destination. Only the charge layout
// has the closing quote switched on.
VOK_LAYOUT(jobLayout, "inv.csv", "inv", kJobColumns, false)
VOK_LAYOUT(legLayout, "inv_foj.csv", "inv_foj", kLegColumns, false)
VOK_LAYOUT(chargeLayout, "inv_addc.csv", "inv_addc", kChargeColumns, true)
VOK_LAYOUT(driverLayout, "inv_driv.csv", "inv_driv", kDriverColumns, false)
VOK_LAYOUT(statementLayout, "stmnt.csv", "stmnt", kStatementColumns, false)
VOK_LAYOUT(driverLogLayout, "drivlog.csv", "drivlog", kDriverLogColumns, false)
#undef VOK_LAYOUT

std::string selectList(const TransferFileLayout& layout) {
  std::string out;
  // Gives "`JOB_NO`, `CHARGE_AMT`" and so on. The position in this list is the index by which
  // `rowLine` later finds the format of a value.
  for (const TransferColumn& c : layout.columns)
    out += (out.empty() ? "`" : ", `") + std::string(c.sql) + "`";
  return out;
}

std::string formatValue(const std::optional<std::string>& value, const TransferColumn& column) {
  // Null gives an empty field whatever the format; it must be caught before the number branch,
  // which would turn empty text into a zero.
  if (!value) return {};
  const std::string& v = *value;
  switch (column.format) {
    case F::Text:
      return oneField(trimRight(v));
    case F::Date:
    // Both date formats keep the first ten characters, so "2012-02-06 00:00:00" goes out as
    // "2012-02-06".
    case F::DateUntrimmed:
      return trim(v.substr(0, 10));
    case F::Time:
    case F::TimeUntrimmed: {
      int h = 0, m = 0, s = 0;
      // Text that does not read as a time goes out trimmed rather than as 0:00, which would look
      // like midnight.
      if (!clockParts(trim(v), h, m, s)) return trim(v);
      if (column.format == F::Time) return std::to_string(h) + ":" + twoDigits(m);
      return twoDigits(h) + ":" + twoDigits(m) + ":" + twoDigits(s);
    }
    case F::Number:
      return fixedPlaces(v, column.places);
    case F::Plain:
      return oneField(trim(v));
  }
  return oneField(v);
}

std::string transferLine(const std::vector<std::string>& fields, std::string_view tail) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // The separator goes before each field but the first, so an empty last field still shows: "a"
    // and "" give "a~".
    if (i) line += '~';
    line += fields[i];
  }
  line += tail;
  // The order counts: the cut comes first, then blanks at the end go, including any the cut has
  // exposed, and the line end is added last, so even a line that was cut still ends in CR LF.
  return trimRight(utf8Cut(line, kLineLimit)) + "\r\n";
}

std::string headerLine(const TransferFileLayout& layout) {
  std::vector<std::string> names;
  for (const TransferColumn& c : layout.columns) names.emplace_back(c.name);
  return transferLine(names);
}

std::string rowLine(const TransferFileLayout& layout, const std::vector<std::optional<std::string>>& values) {
  std::vector<std::string> fields;
  // Runs over the layout's columns and not over the values: a short row is filled with empty
  // fields and keeps its separators, and surplus values are ignored. One value "12" for a layout
  // of three columns gives "12~~".
  for (std::size_t i = 0; i < layout.columns.size(); ++i)
    fields.push_back(i < values.size() ? formatValue(values[i], layout.columns[i]) : std::string());
  return transferLine(fields, layout.closingQuote ? "\"" : "");
}

}  // namespace vok::integration
