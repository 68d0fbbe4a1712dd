// The run sheet of one truck for one day: a line per job it carries, with the packages
// and whole kilograms on this truck and its first two container numbers.
#include "accounts/site_documents/site_documents.h"
#include "dictionary/reads/inv.h"
#include "platform/base/clock_time.h"
#include "platform/base/picture.h"
#include "platform/base/same_text.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/report/report_layout.h"
#include "platform/ui/message_window.h"
#include "services/reporting/report_run.h"

namespace vok::site {

using report::Align;
using report::Band;
using report::Font;

namespace {

// Turns places written in thousandths of an inch into points: 10625 * kMil is 765 points, the full
// width of the ruled area. Bare numbers, such as 50 or 430, are already points.
constexpr double kMil = 0.072;

struct RunSheetLine {
  int lineNo = 0;
  std::uint32_t jobNo = 0;
  std::string xref, frDet1, frLoc, toDet1, toLoc, container1, container2;
  long items = 0, weight = 0;
  Date pickedUp, delivered;
  std::string pickedUpTime, deliveredTime;
};

// Holds what the layout's fields look at when they print. It must stay in place and outlive the
// layout, because the fields keep references to it, not copies.
struct RunSheetState {
  Date reportDate, runDate;
  std::string reportTime, driverName, truckReg;
  int driverCode = 0;
  RunSheetLine line;
};

// Captions are fixed while the layout is built, whereas a computed field runs its lambda at print
// time. That lets the caller change s.line between bands without building the layout again.
report::ReportLayout runSheetLayout(const RunSheetState& s) {
  report::ReportLayout l;
  l.landscape = true;
  const Font f{"Arial", 7}, bold{"Arial", 7, true};
  Band& h = l.header;
  h.text(0, 0, "Created:", bold)
      .computed(
          625 * kMil, 0, 40, [&s] { return s.reportTime; }, f)
      .computed(
          1146 * kMil, 0, 80, [&s] { return formatDate(s.reportDate, "@d8"); }, f)
      .text(4583 * kMil, 0, "DRIVER RUN SHEET", Font{"Arial", 12, true})
      .text(9896 * kMil, 0, "Page", bold)
      .pageNumber(9896 * kMil + 26, 0, 30, f);
  const double y2 = 500 * kMil;
  h.text(0, y2, "Run Date:", bold)
      .computed(
          50, y2, 80, [&s] { return formatDate(s.runDate, "@d8"); }, f);
  h.text(150, y2, "Driver's Name:", bold)
      .computed(
          215, y2, 150, [&s] { return s.driverName; }, f);
  h.text(380, y2, "Truck No.:", bold)
      .computed(
          430, y2, 40, [&s] { return std::to_string(s.driverCode); }, f);
  h.text(480, y2, "Truck Reg:", bold)
      .computed(
          530, y2, 80, [&s] { return s.truckReg; }, f);
  const double by = 833 * kMil;
  h.box(0, by, 10625 * kMil, 500 * kMil, 0xE8E8E8);
  struct Head {
    double x;
    std::vector<const char*> rows;
  };
  // Caption rows start 2 points inside the box and step by 9, so a third row starts at 20 of the
  // box's 36 points. A fourth would touch the bottom edge.
  for (const Head& c : std::vector<Head>{{104, {"Ln.", "No."}},
                                         {354, {"Job No. &", "XREF No."}},
                                         {1042, {"Shipper / Pickup Point"}},
                                         {2500, {"Location"}},
                                         {3229, {"No. Of", "Pkgs."}},
                                         {3750, {"Weight", "(in Kgs)"}},
                                         {4479, {"Time", "Loading", "Completed"}},
                                         {5104, {"Consignee Name"}},
                                         {6458, {"Location"}},
                                         {7500, {"Time of", "Arrival at", "Destination"}},
                                         {8333, {"Receiver's", "Name"}},
                                         {9063, {"Receiver's", "Signature"}},
                                         {9896, {"Container", "Number"}}})
    for (std::size_t r = 0; r < c.rows.size(); ++r) h.text(c.x * kMil, by + 2 + 9 * r, c.rows[r], bold);
  // The box ends at about 96 points; the 4 added keep the first job clear of it.
  h.height = by + 500 * kMil + 4;
  Band d;
  d.name = "DETAIL";
  d.height = 26;
  // x refers to s.line itself, so the fields that capture it stay valid after this function
  // returns. A local copy here would leave them pointing at a dead object.
  const RunSheetLine& x = s.line;
  d.computed(
       0, 0, 20, [&x] { return format(static_cast<long long>(x.lineNo), "@n3"); }, f, Align::Right)
      .computed(
          333 * kMil, 0, 45, [&x] { return std::to_string(x.jobNo); }, f)
      .computed(
          333 * kMil, 12, 45, [&x] { return x.xref; }, f)
      .computed(
          1042 * kMil, 0, 100, [&x] { return x.frDet1.substr(0, 25); }, f)
      .computed(
          2500 * kMil, 0, 60, [&x] { return x.frLoc.substr(0, 15); }, f)
      .computed(
          3333 * kMil, 0, 25, [&x] { return format(static_cast<long long>(x.items), "@n5"); }, f,
          Align::Right)
      .computed(
          3750 * kMil, 0, 40, [&x] { return format(static_cast<long long>(x.weight), "@n9"); }, f,
          Align::Right)
      .computed(
          4375 * kMil, 0, 50, [&x] { return formatDate(x.pickedUp, "@d6"); }, f)
      .computed(
          4375 * kMil, 12, 50, [&x] { return x.pickedUpTime; }, f)
      .computed(
          5104 * kMil, 0, 100, [&x] { return x.toDet1.substr(0, 25); }, f)
      .computed(
          6563 * kMil, 0, 65, [&x] { return x.toLoc.substr(0, 16); }, f)
      .computed(
          7500 * kMil, 0, 50, [&x] { return formatDate(x.delivered, "@d6"); }, f)
      .computed(
          7500 * kMil, 12, 50, [&x] { return x.deliveredTime; }, f)
      .computed(
          9833 * kMil, 0, 70, [&x] { return x.container1; }, f)
      .computed(
          9833 * kMil, 12, 70, [&x] { return x.container2; }, f);
  // The rules run the full 26 points of the band, so those of successive jobs meet. The two
  // columns between 8115 and 9781 have headings, for the receiver's name and signature, but no
  // field, so they print empty.
  for (double vx :
       {320.0, 1020.0, 2480.0, 3220.0, 3740.0, 4360.0, 5090.0, 6440.0, 7480.0, 8115.0, 9060.0, 9781.0})
    d.line(vx * kMil, 0, vx * kMil, 26);
  d.line(0, 25, 10625 * kMil, 25);
  l.add(d);
  Band& foot = l.footer;
  foot.height = 50;
  // Space to write on: spaced(7) gives seven underscores with a blank after each, 14 characters in
  // all.
  auto spaced = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "_ ";
    return s;
  };
  foot.text(0, 4,
            "Time In: " + spaced(7) + "  Starting Kms: " + spaced(9) + "  Time Out: " + spaced(9) +
                "  Closing Kms: " + spaced(9) + "  Driver's Sign.: " + spaced(19),
            f);
  foot.text(0, 24, "SUPERVISOR: " + std::string(28, '_'), f).text(0, 34, "Signature", f);
  foot.text(300, 24, "H.O.D.: " + std::string(33, '_'), f).text(300, 34, "Signature", f);
  return l;
}

}  // namespace

// Collects the job numbers first, then prints them in one report run. The job type is not part of
// the select; the report body tests it on the job record. If the select fails, the user sees the
// reason and the report runs with an empty list.
void PrintDriverRunSheet_ZENTA(const std::string& driverCode, const std::string& truckReg,
                               const std::string& jobDate, const std::string& jobType) {
  RunSheetState s;
  s.reportDate = Date::today();
  s.reportTime = formatTime(Time::now(), "@t1");
  s.runDate = Date::fromSql(jobDate);
  s.truckReg = clip(truckReg);
  // Text that does not start with a number gives 0, which is then looked up like another code.
  s.driverCode = std::atoi(driverCode.c_str());
  db::Statement st;
  // The placeholder appears when no row comes back or the select fails. A driver whose name is
  // null gets a blank name instead.
  s.driverName = st.run("SELECT NAME FROM drivfile WHERE DRIVER_CODE = ?", {s.driverCode}) && st.fetch()
                     ? clip(db::textOf(st, "NAME").value_or(""))
                     : "*** NOT ON FILE ***";
  // st is used again for the job list, so the driver's cursor is closed first.
  st.closeCursor();
  std::vector<std::uint32_t> jobs;
  if (!st.run("SELECT JOB_NO FROM inv_driv WHERE DRIVER_CODE = ? AND JOB_DATE = ? AND TRUCK_REG = ? ORDER BY "
              "JOB_NO",
              {s.driverCode, s.runDate.toSql(), s.truckReg}))
    ui::message("SQL Syntax Error: " + db::plainReason(st.error()), "SQL Sytax Error");
  else
    while (st.fetch()) jobs.push_back(static_cast<std::uint32_t>(db::integerOf(st, "JOB_NO").value_or(0)));
  report::ReportLayout layout = runSheetLayout(s);
  report::ReportRun run("PrintDriverRunSheet_ZENTA", layout, report::ReportRun::Variant::Plain);
  run.title = "Run Sheet " + driverCode + " " + s.truckReg;
  run.previewFlag = true;
  run.body = [&](report::ReportRun& r) {
    // Counts the jobs printed, not the jobs listed: a skipped job leaves no gap in the numbers.
    int lineNo = 0;
    for (std::uint32_t jobNo : jobs) {
      dict::INV_Record job;
      if (!dict::readRow(job, jobNo)) continue;  // not on file
      // ALL must be in capitals to switch this test off. Other text, "all" included, is compared
      // with the job's own type, whatever the case of its letters.
      if (clip(jobType) != "ALL" && !sameTextIgnoringCase(job.JOB_TYPE.clip(), clip(jobType))) continue;
      RunSheetLine& x = s.line;
      // Without this reset the previous job's packages, weight and container numbers would carry
      // over, since the loop below adds to them or fills them when empty.
      x = RunSheetLine{};
      x.jobNo = jobNo;
      x.xref = job.XREF_JOB_NO.clip();
      x.frDet1 = job.FR_DET1.clip();
      x.frLoc = job.FR_LOC.clip();
      x.toDet1 = job.TO_DET1.clip();
      x.toLoc = job.TO_LOC.clip();
      x.pickedUp = job.DATE_PICKED_UP;
      // The first five characters of an SQL time such as 14:35:00 leave 14:35.
      x.pickedUpTime = job.TIME_PICKED_UP.toSql().substr(0, 5);
      x.delivered = job.DATE_DELIVERED;
      x.deliveredTime = job.TIME_DELIVERED.toSql().substr(0, 5);
      db::Statement lines;
      const char* detail =
          "SELECT ITEMS, WEIGHT, CONTAINER_NO FROM inv_detail WHERE JOB_NO = ? AND TRUCK_REG = ?";
      // A job whose details cannot be read gets a message instead of a line, and the loop goes on
      // with the next job.
      if (!lines.run(detail, {jobNo, s.truckReg})) {
        ui::message(std::string("SQL error in statement: ") + detail, "Error", Icon::Error);
        continue;
      }
      // Weights of 10.6 and 5.7 come to 15, not 16: the first is cut to 10, and then 15.7 is cut
      // to 15.
      while (lines.fetch()) {
        x.items += static_cast<long>(db::integerOf(lines, "ITEMS").value_or(0));
        // Each line's fraction of a kilogram is dropped as it is added.
        x.weight =
            static_cast<long>((Decimal(x.weight) +
                               Decimal::parse(db::textOf(lines, "WEIGHT").value_or("0")).value_or(Decimal(0)))
                                  .toInt());
        const std::string c = clip(db::textOf(lines, "CONTAINER_NO").value_or(""));
        // This test comes after the sums, so a line without a container number still counts
        // towards packages and weight.
        if (c.empty()) continue;
        // The first two non-blank numbers fetched are kept and later ones dropped. Repeats are not
        // weeded out: A, A, B shows A twice.
        if (x.container1.empty())
          x.container1 = c;
        else if (x.container2.empty())
          x.container2 = c;
      }
      // The printed number wraps: the 255th job shows 255, the 256th shows 0 and the 257th shows
      // 1. The counter itself runs on, so showCount gets the full count.
      x.lineNo = ++lineNo % 256;
      r.showCount(lineNo);
      // Printed last, because the band's fields read s.line at this moment.
      r.engine().print("DETAIL");
    }
  };
  run.run();
}

}  // namespace vok::site
