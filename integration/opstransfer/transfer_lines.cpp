/*
 * Turns one stored row into one text line: each line function formats its fields with the transfer
 * helpers, and joined, or chargeLine by itself, puts "~" between the results and holds the line to
 * its width. The header strings name the same columns in the same order, but nothing here compares
 * the two, so a column added, dropped or moved must change in both places. The functions keep no
 * state and can be called in any order; the line end is left to the caller.
 */
#include "integration/opstransfer/transfer_lines.h"

#include <cstdio>
#include <initializer_list>

#include "platform/base/text_util.h"

namespace vok::integration {

namespace {

// Joins the columns in the order given. An empty column keeps its separator, so later columns
// never shift: "7", "", "A" gives 7~~A.
std::string joined(std::initializer_list<std::string> columns) {
  std::string line;
  // A flag rather than a test for an empty line: with an empty first column the line is still
  // empty at the second one, and its "~" would be lost.
  bool first = true;
  for (const std::string& c : columns) {
    if (!first) line += '~';
    line += c;
    first = false;
  }
  // The line carries no trailing blanks and stays within its width.
  return clip(utf8Cut(line, kTransferLineWidth));
}

std::string whole(long long v) { return std::to_string(v); }

}  // namespace

// Only trailing blanks go; leading ones are part of the value and stay.
std::string transferText(std::string_view stored) { return clip(std::string(stored)); }

std::string transferDate(Date d) { return d.toSql(); }

// Seconds are dropped, not rounded: 8:05:59 is written 8:05. The empty test comes first so that an
// unset time gives an empty column instead of digits.
std::string transferTime(Time t) {
  if (t.empty()) return {};
  int h = 0, m = 0, s = 0, cs = 0;
  t.toHms(h, m, s, cs);
  char b[24];
  std::snprintf(b, sizeof b, "%d:%02d", h, m);
  return b;
}

// Unlike transferTime, this pads the hours to two digits and keeps the seconds; hundredths are
// dropped.
std::string transferLongTime(Time t) {
  if (t.empty()) return {};
  int h = 0, m = 0, s = 0, cs = 0;
  t.toHms(h, m, s, cs);
  char b[32];
  std::snprintf(b, sizeof b, "%02d:%02d:%02d", h, m, s);
  return b;
}

std::string transferNumber(const Decimal& value, int places) { return value.rescaled(places).toString(); }

// These constants are visible to other sources only because the header declares them extern first;
// a namespace-level const is otherwise local to its file.
const std::string kJobHeader =
    "BRANCH~CLIENT_CODE~BOOKED_BY~BOOKED_VIA~JOB_DATE~JOB_NO~TIME_READY~DELIVER_BY_TIME~TIME_DESPATCHED~"
    "TIME_ACCEPTED~TIME_PICKED_UP~TIME_DELIVERED~DATE_DELIVERED~POD_NAME~SERVICE~FR_LOC~FR_DET1~FR_DET2~"
    "FR_DET3~FR_DET4~TO_LOC~TO_DET1~TO_DET2~TO_DET3~TO_DET4~TO_ACTION~REFERENCE~ORDER_NO~COST_CENTRE~"
    "WEIGHT~AIRFREIGHT_WEIGHT~CUBIC~ITEMS~KM~INV_CHG~GST_AMT~FUEL_SURCHARGE_AMT~TOLL_CHG~WAITING_TIME_CHG~"
    "INS_AMT~DATE_BILLED~DATE_CREATED~TIME_CREATED~WAIT_TIME~HIRE_TIME~DATE_BILLED~INVOICE_BILLED";
const std::string kLegHeader =
    "JOB_NO~POD_NAME~SERVICE~TO_LOC~TO_DET1~TO_DET2~TO_DET3~TO_DET4~TO_ACTION~TO_DATE~TO_TIME~WEIGHT~"
    "CUBIC~ITEMS~WAIT_TIME~HIRE_TIME~GOODS_COND";
const std::string kChargeHeader = "JOB_NO~CHARGE_AMT~COST_AMT~DESCRIPTION";
const std::string kDriverHeader = "JOB_NO~DRIVER_CODE~PAY_OVERRIDE";

// DATE_BILLED is passed twice, as columns 41 and 46, to match kJobHeader; removing either would
// shift what follows it. Weights take one decimal, CUBIC three and amounts two.
std::string jobLine(const dict::INV_Record& j) {
  return joined({transferText(j.BRANCH.view()),
                 transferText(j.CLIENT_CODE.view()),
                 transferText(j.BOOKED_BY.view()),
                 transferText(j.BOOKED_VIA.view()),
                 transferDate(j.JOB_DATE),
                 whole(j.JOB_NO),
                 transferTime(j.TIME_READY),
                 transferTime(j.DELIVER_BY_TIME),
                 transferTime(j.TIME_DESPATCHED),
                 transferTime(j.TIME_ACCEPTED),
                 transferTime(j.TIME_PICKED_UP),
                 transferTime(j.TIME_DELIVERED),
                 transferDate(j.DATE_DELIVERED),
                 transferText(j.POD_NAME.view()),
                 transferText(j.SERVICE.view()),
                 transferText(j.FR_LOC.view()),
                 transferText(j.FR_DET1.view()),
                 transferText(j.FR_DET2.view()),
                 transferText(j.FR_DET3.view()),
                 transferText(j.FR_DET4.view()),
                 transferText(j.TO_LOC.view()),
                 transferText(j.TO_DET1.view()),
                 transferText(j.TO_DET2.view()),
                 transferText(j.TO_DET3.view()),
                 transferText(j.TO_DET4.view()),
                 transferText(j.TO_ACTION.view()),
                 transferText(j.REFERENCE.view()),
                 transferText(j.ORDER_NO.view()),
                 transferText(j.COST_CENTRE.view()),
                 transferNumber(j.WEIGHT.value(), 1),
                 transferNumber(j.AIRFREIGHT_WEIGHT.value(), 1),
                 transferNumber(j.CUBIC.value(), 3),
                 whole(j.ITEMS),
                 whole(j.KM),
                 transferNumber(j.INV_CHG.value(), 2),
                 transferNumber(j.GST_AMT.value(), 2),
                 transferNumber(j.FUEL_SURCHARGE_AMT.value(), 2),
                 transferNumber(j.TOLL_CHG.value(), 2),
                 transferNumber(j.WAITING_TIME_CHG.value(), 2),
                 transferNumber(j.INS_AMT.value(), 2),
                 transferDate(j.DATE_BILLED),
                 transferDate(j.DATE_CREATED),
                 transferTime(j.TIME_CREATED),
                 transferTime(j.WAIT_TIME),
                 transferTime(j.HIRE_TIME),
                 transferDate(j.DATE_BILLED),
                 whole(j.INVOICE_BILLED)});
}

// A blank GOODS_COND leaves the line ending in "~", which is not a blank and so survives the
// clipping: the 17 columns remain countable.
std::string legLine(const dict::INV_FOJ_Record& l) {
  return joined({whole(l.JOB_NO), transferText(l.POD_NAME.view()), transferText(l.SERVICE.view()),
                 transferText(l.TO_LOC.view()), transferText(l.TO_DET1.view()),
                 transferText(l.TO_DET2.view()), transferText(l.TO_DET3.view()),
                 transferText(l.TO_DET4.view()), transferText(l.TO_ACTION.view()), transferDate(l.TO_DATE),
                 transferTime(l.TO_TIME), transferNumber(l.WEIGHT.value(), 1),
                 transferNumber(l.CUBIC.value(), 3), whole(l.ITEMS), transferTime(l.WAIT_TIME),
                 transferTime(l.HIRE_TIME), transferText(l.GOODS_COND.view())});
}

// Job 12345 with charge 10.5, cost 8 and description Tolls gives 12345~10.50~8.00~Tolls". The
// description is clipped before the quote is added, so no blanks stand between them.
std::string chargeLine(const dict::INV_ADDC_Record& c) {
  // The description is closed by a double quote that has no opening partner: the
  // receiving side reads the line that way.
  const std::string line = whole(c.JOB_NO) + "~" + transferNumber(c.CHARGE_AMT.value(), 2) + "~" +
                           transferNumber(c.COST_AMT.value(), 2) + "~" + transferText(c.DESCRIPTION.view()) +
                           "\"";
  return std::string(utf8Cut(line, kTransferLineWidth));
}

// PAY_OVERRIDE is always written as a number, so a zero appears as 0.00 and not as an empty
// column.
std::string driverLine(const dict::INV_DRIV_Record& d) {
  return joined({whole(d.JOB_NO), whole(d.DRIVER_CODE), transferNumber(d.PAY_OVERRIDE.value(), 2)});
}

}  // namespace vok::integration
