/*
 * Loads a job, its driver and its goods from the database and builds the one layout that serves
 * both the delivery note and the client pre-alert. The read functions each fill their own part of
 * a JobBlock or hand back lists, and jobBlockLayout ties the printed fields to that block. Those
 * fields keep references, so the block must stay in place until printing has ended. The caller
 * supplies the title, report date, information lines and preparer, and puts each goods line into
 * the block before printing its band. The job itself is read through the shared INV record, which
 * a successful read leaves loaded.
 */
#include "accounts/site_documents/job_block.h"

#include "dictionary/library/glo.h"
#include "dictionary/reads/inv.h"
#include "dictionary/tables/inv.h"
#include "platform/base/picture.h"
#include "platform/base/same_text.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/table/levels.h"
#include "platform/ui/message_window.h"
#include "services/settings/settings_access.h"

namespace vok::site {

using report::Align;
using report::Band;
using report::Font;

namespace {

std::string cut(const std::string& s, std::size_t n) { return s.size() > n ? s.substr(0, n) : s; }
constexpr double kJobBlockMil = 0.072;  // points per thousandth of an inch

// The layout's own picture, shown when the site names no picture file: a truck drawn
// with the report's lines and boxes under the words "TRUCK CONSIGNMENT", so the note
// never shows an empty frame.
void builtInPicture(Band& d, double x, double y, double w, double h) {
  const std::uint32_t navy = 0x1F3A68, grey = 0xB0B8C8;
  d.box(x, y, w, h);
  // Places are fractions of the frame, while wheels, insets and type sizes are fixed in points.
  // The layout calls this with a frame of 225 by about 60 points; a much smaller one would crowd
  // the lettering.
  const double ground = y + h * 0.78;
  // Trailer, cab with its window, wheels, and the road.
  const double tx = x + w * 0.06, tw = w * 0.52, ty = y + h * 0.16;
  d.box(tx, ty, tw, ground - ty - 4, navy);
  const double cx = tx + tw + 3, cw = w * 0.16, cy = y + h * 0.34;
  d.box(cx, cy, cw, ground - cy - 4, navy);
  // Drawn after the cab so that it lies on top of it. It covers the cab's width from 45 to 90 per
  // cent, which makes the truck face right.
  d.box(cx + cw * 0.45, cy + 4, cw * 0.45, (ground - cy) * 0.3, grey);
  // Wheels reach from 6 points above the ground line to 3 below it. They overlap the bodies, which
  // stop 4 above, by 2 points and clear the road, drawn 4 below, by 1.
  for (double wx : {tx + tw * 0.12, tx + tw * 0.3, tx + tw * 0.82, cx + cw * 0.55})
    d.box(wx, ground - 6, 9, 9, 0x202020);
  d.line(x + 4, ground + 4, x + w * 0.82, ground + 4, 1.2);
  d.text(tx + 6, ty + 3, "VOK", Font{"Arial", 14, true}, tw - 12, Align::Left, 0xFFFFFF);
  d.text(tx + 6, ty + 20, "FREIGHT", Font{"Arial", 8, true}, tw - 12, Align::Left, 0xFFFFFF);
  d.text(x + w * 0.8, y + h * 0.2, "TRUCK", Font{"Arial", 9, true}, w * 0.18, Align::Centre, navy);
  d.text(x + w * 0.8, y + h * 0.42, "CONSIGNMENT", Font{"Arial", 6, true}, w * 0.18, Align::Centre, navy);
}

}  // namespace

void readHeaderSettings(JobBlock& b) {
  // The settings are numbered from 1 and the array from 0, so header 1 lands in headers[0].
  for (std::size_t i = 0; i < 8; ++i)
    b.headers[i] = cut(clip(GET_SYSTABLE_VALUE("Driver Delivery Note Header " + std::to_string(i + 1))), 60);
  // A blank setting leaves the image empty, and that is what makes jobBlockLayout draw the
  // built-in truck.
  b.image = cut(clip(GET_SYSTABLE_VALUE("Driver Delivery Note Image")), 200);
}

// Fills the block from the job's record. Both false returns come before the first assignment, so a
// block used again still holds its earlier job; check the result before printing. Title, driver,
// headers and information lines are not touched here.
bool readJob(JobBlock& b, std::uint32_t jobNo, const std::string& jobType) {
  if (!dict::readRow(INV, jobNo)) return false;
  if (clip(jobType) != "ALL" && !sameTextIgnoringCase(INV.JOB_TYPE.clip(), clip(jobType))) {
    INV = {};  // a job of another type is none of this block's: as if not found
    ACCESS_INV.forgetPosition();
    return false;
  }
  b.jobNo = INV.JOB_NO;
  b.clientCode = INV.CLIENT_CODE.clip();
  b.jobType = INV.JOB_TYPE.clip();
  b.xref = INV.XREF_JOB_NO.clip();
  // Kept whole, not clipped like the texts around it, and copied into the block's own string so
  // that a later read into INV cannot change it.
  b.driverInstr = std::string(INV.DRIVER_INSTR.view());
  // The position in the array carries meaning: index 3 is the fourth address line, which the
  // pre-alert skips, and index 4 is the suburb, which it prints.
  b.shipper = {INV.FR_DET1.clip(), INV.FR_DET2.clip(), INV.FR_DET3.clip(), INV.FR_DET4.clip(),
               cut(INV.FR_LOC.clip(), 20)};
  b.consignee = {INV.TO_DET1.clip(), INV.TO_DET2.clip(), INV.TO_DET3.clip(), INV.TO_DET4.clip(),
                 cut(INV.TO_LOC.clip(), 20)};
  // jobBlockLayout has no field of its own for these dates and times or for the customs text
  // below. They show on its information lines if the caller writes them into b.info.
  b.pupDate = INV.PUP_REQ_DATE;
  b.pupTime = INV.PUP_REQ_TIME;
  b.delDate = INV.DEL_REQ_DATE;
  b.delTime = INV.DEL_REQ_TIME;
  b.customs = INV.CUSTOMS_FORMALITY.clip();
  // These totals come from the job record and are not summed from goods lines. The INVTOTALS band
  // prints them as they stand, so when the goods lines are limited to one truck they still speak
  // for the whole job unless the caller replaces them.
  b.items = INV.ITEMS;
  b.weight = INV.WEIGHT;
  b.cubic = INV.CUBIC;
  return true;
}

void readDriverLines(JobBlock& b, int driverCode, const std::string& truckReg) {
  // Cleared first so that a driver who is not found, or a failed select, cannot leave the previous
  // driver's lines in the block.
  b.driver = {};
  db::Statement st;
  if (!st.run("SELECT NAME, MOBILE_PHONE, VEH_DESCR FROM drivfile WHERE DRIVER_CODE = ?", {driverCode}) ||
      !st.fetch())
    return;
  // The first line has its caption even when the name is null, so an empty driver[0] means that no
  // driver was read. jobBlockLayout relies on this.
  b.driver = {"Driver Name: " + cut(clip(db::textOf(st, "NAME").value_or("")), 27),
              "Mobile Phone: " + clip(db::textOf(st, "MOBILE_PHONE").value_or("")),
              "Truck Reg.: " + clip(truckReg),
              "Truck Type: " + clip(db::textOf(st, "VEH_DESCR").value_or("")),
              "Vehicle # : " + std::to_string(driverCode)};
}

bool collectContainers(std::uint32_t jobNo, const std::string& truckReg, std::string& containers,
                       std::string& billsOfLading) {
  db::Statement st;
  // A blank registration means every truck of the job. The same flag adds the condition and its
  // parameter, which must go together or the placeholders and values would no longer match in
  // number.
  const bool one = !clip(truckReg).empty();
  const std::string sql =
      std::string("SELECT CONTAINER_NO, BILL_OF_LADING FROM inv_detail WHERE JOB_NO = ?") +
      (one ? " AND TRUCK_REG = ?" : "") + " ORDER BY POSITION";
  std::vector<db::Param> params{jobNo};
  if (one) params.emplace_back(clip(truckReg));
  if (!st.run(sql, params)) {
    ui::message("SQL error in statement: " + sql, "Error", Icon::Error);
    // Both texts are still as the caller passed them, since nothing is appended before the select
    // succeeds.
    return false;
  }
  while (st.fetch()) {
    const std::string c = clip(db::textOf(st, "CONTAINER_NO").value_or("")),
                      l = clip(db::textOf(st, "BILL_OF_LADING").value_or(""));
    // Starting from an empty text, A1 and B2 give " A1 B2", leading blank included. The limit of
    // 100 characters counts the blanks too and may cut the last number short; once it is reached,
    // further numbers have no effect.
    if (!c.empty()) containers = cut(containers + " " + c, 100);
    if (!l.empty()) billsOfLading = cut(billsOfLading + " " + l, 100);
  }
  return true;
}

// An empty result can mean a job without lines or a failed select, and only the flag tells them
// apart. It is set to true on failure but not reset on success, so the caller must start it at
// false.
std::vector<GoodsLine> detailGoods(std::uint32_t jobNo, const std::string& truckReg, bool* failed) {
  std::vector<GoodsLine> out;
  db::Statement st;
  const bool one = !clip(truckReg).empty();
  const std::string sql = std::string(
                              "SELECT DESCRIPTION, ITEMS, WEIGHT, CUBIC, LENGTH, WIDTH, HEIGHT FROM "
                              "inv_detail WHERE JOB_NO = ?") +
                          (one ? " AND TRUCK_REG = ?" : "") + " ORDER BY POSITION";
  std::vector<db::Param> params{jobNo};
  if (one) params.emplace_back(clip(truckReg));
  if (!st.run(sql, params)) {
    ui::message("SQL error in statement: " + sql, "Error", Icon::Error);
    if (failed) *failed = true;
    return out;
  }
  while (st.fetch()) {
    GoodsLine g;
    g.description = clip(db::textOf(st, "DESCRIPTION").value_or(""));
    g.items = static_cast<long>(db::integerOf(st, "ITEMS").value_or(0));
    // A null or unreadable figure becomes zero, which the goods band prints as a blank.
    g.weight = Decimal::parse(db::textOf(st, "WEIGHT").value_or("0")).value_or(Decimal(0));
    g.cubic = Decimal::parse(db::textOf(st, "CUBIC").value_or("0")).value_or(Decimal(0));
    // The length alone decides whether dimensions are shown. 120, 80 and 100 give "120 x 80 x 100
    // cm"; a zero or null length leaves the text empty whatever the other two hold, while a null
    // width or height shows as 0.
    const long length = static_cast<long>(db::integerOf(st, "LENGTH").value_or(0));
    // Shipment detail lines are measured in centimetres.
    if (length != 0)
      g.dims = std::to_string(length) + " x " + std::to_string(db::integerOf(st, "WIDTH").value_or(0)) +
               " x " + std::to_string(db::integerOf(st, "HEIGHT").value_or(0)) + " cm";
    out.push_back(std::move(g));
  }
  return out;
}

std::string dateAndTime(Date d, Time time) { return formatDate(d, "@d8") + "  " + formatTime(time, "@t1"); }

// Builds the DETAIL, INVDETAIL and INVTOTALS bands, which the caller prints by name. Texts are
// read at print time, but the choice of picture and of the pre-alert's driver box is made here, so
// read the header settings and driver lines first.
report::ReportLayout jobBlockLayout(const JobBlock& b, bool preAlert) {
  report::ReportLayout l;
  // The note's places assume a portrait detail area about 7.8 inches wide.
  l.marginLeft = l.marginRight = 18;
  // 36 is the two margins of 18 points together, so w is the width left to print on.
  const double w = l.pageWidth() - 36;
  const Font f{"Arial", 8}, bold{"Arial", 8, true};
  l.header.height = 24;
  l.header.computed(
      0, 0, w, [&b] { return b.title; }, Font{"Arial", 12, true});
  Band d;
  d.name = "DETAIL";
  d.height = 4800 * kJobBlockMil;
  // Draws one captioned box with the first n texts of v. The fields keep a reference to the array,
  // so pass a member of the block, not a temporary. Five rows fit: the last starts 58 points down
  // in a box of 72.
  auto lines = [&](double x, double y, const char* caption, const std::array<std::string, 5>& v, int n) {
    d.box(x, y, 3300 * kJobBlockMil, 1000 * kJobBlockMil);
    d.text(x + 4, y + 2, caption, bold);
    for (int i = 0; i < n; ++i)
      d.computed(
          x + 8, y + 14 + 11 * i, 3200 * kJobBlockMil, [&v, i] { return v[static_cast<std::size_t>(i)]; }, f);
  };
  d.box(3646 * kJobBlockMil, 0, 3900 * kJobBlockMil, 400 * kJobBlockMil);
  d.text(3700 * kJobBlockMil, 8, "Client Code:", bold)
      .computed(
          4500 * kJobBlockMil, 8, 1000 * kJobBlockMil, [&b] { return b.clientCode; }, f);
  // The delivery note prints the same number lower down, under the job type.
  if (preAlert)
    d.text(5573 * kJobBlockMil, 63 * kJobBlockMil, "Booking Number:", bold)
        .computed(
            6667 * kJobBlockMil, 63 * kJobBlockMil, 800 * kJobBlockMil,
            [&b] { return std::to_string(b.jobNo); }, f);
  if (preAlert) {
    // No fourth address lines on the pre-alert: three detail lines and the suburb.
    auto addressLines = [&](double y, const char* caption, const std::array<std::string, 5>& v) {
      d.box(0, y, 3300 * kJobBlockMil, 1000 * kJobBlockMil);
      d.text(4, y + 2, caption, bold);
      // Rows are counted apart from the array index, so the suburb at index 4 moves up to the
      // fourth row and leaves no gap.
      int row = 0;
      for (std::size_t i : {0u, 1u, 2u, 4u})
        d.computed(
            8, y + 14 + 11 * row++, 3200 * kJobBlockMil, [&v, i] { return v[i]; }, f);
    };
    addressLines(0, "Shipper:", b.shipper);
    addressLines(1000 * kJobBlockMil, "Consignee:", b.consignee);
  } else {
    lines(0, 0, "Shipper:", b.shipper, 5);
    lines(0, 1000 * kJobBlockMil, "Consignee:", b.consignee, 5);
  }
  // The delivery note keeps this box even when it is empty; the pre-alert leaves it out when no
  // driver was read.
  if (!preAlert || !b.driver[0].empty()) lines(0, 2000 * kJobBlockMil, "", b.driver, 5);
  if (!b.image.empty())
    d.image(3646 * kJobBlockMil, 500 * kJobBlockMil, 3125 * kJobBlockMil, 833 * kJobBlockMil, b.image);
  else
    builtInPicture(d, 3646 * kJobBlockMil, 500 * kJobBlockMil, 3125 * kJobBlockMil, 833 * kJobBlockMil);
  // Four header lines beside the consignee box (y 1500 to 2000), four beside the driver's
  // (y 2167 to 2667).
  for (int i = 0; i < 8; ++i)
    d.computed((preAlert ? 3750 : 3646) * kJobBlockMil, (1500 + 167 * i) * kJobBlockMil, 3800 * kJobBlockMil,
               [&b, i] { return b.headers[static_cast<std::size_t>(i)]; }, f);
  const double by = 3167 * kJobBlockMil;
  if (preAlert) {
    // The pre-alert prints the five information lines one under another without captions. The
    // delivery note splits them: info[3] and info[4] go beside fixed captions on the left and the
    // first three stand on the right, so the caller must fill them in that order.
    for (int i = 0; i < 5; ++i)
      d.computed(
          208 * kJobBlockMil, (3167 + 190 * i) * kJobBlockMil, w,
          [&b, i] { return b.info[static_cast<std::size_t>(i)]; }, f);
  } else {
    d.text(0, by, "Job Type:", bold)
        .computed(
            110, by, 150, [&b] { return b.jobType; }, f);
    d.text(0, by + 11, "Booking Number:", bold)
        .computed(
            110, by + 11, 150, [&b] { return std::to_string(b.jobNo); }, f);
    d.text(0, by + 22, "Xref Job Number:", bold)
        .computed(
            110, by + 22, 150, [&b] { return b.xref; }, f);
    d.text(0, by + 33, "Container No.'s:", bold)
        .computed(
            110, by + 33, 180, [&b] { return b.info[3]; }, f);
    d.text(0, by + 44, "Bill of Entry:", bold)
        .computed(
            110, by + 44, 180, [&b] { return b.info[4]; }, f);
    // Starts at about 292 points, just past the left-hand values, which end at 110 + 180 = 290.
    for (int i = 0; i < 3; ++i)
      d.computed(
          4063 * kJobBlockMil, by + 11 * i, 3400 * kJobBlockMil,
          [&b, i] { return b.info[static_cast<std::size_t>(i)]; }, f);
  }
  // These headings close the DETAIL band, while their figures are in INVDETAIL and INVTOTALS. A
  // column that moves has to move in all three, and for both documents, because the pre-alert has
  // no dimensions and spaces its columns differently.
  const double hy = 4400 * kJobBlockMil;
  d.box(0, hy, w, 16, 0xD8D8D8);
  d.text(260 * kJobBlockMil, hy + 3, "Description of Goods", bold);
  if (!preAlert) d.text(2917 * kJobBlockMil, hy + 3, "Dimensions [ L x W x H ]", bold);
  d.text((preAlert ? 4479 : 5000) * kJobBlockMil, hy + 3, "No. of Pkgs", bold)
      .text((preAlert ? 5521 : 5833) * kJobBlockMil, hy + 3, "Gross Weight", bold)
      .text((preAlert ? 6667 : 6771) * kJobBlockMil, hy + 3, "Cubic Metres", bold);
  l.add(d);
  Band g;
  g.name = "INVDETAIL";
  g.height = 12;
  // A zero count prints as a blank on a goods line, whereas the totals below print zeros too. The
  // fields capture num and dec by value, since both are locals that end with this function.
  auto num = [](long n) { return n == 0 ? std::string() : std::to_string(n); };
  auto dec = [](const Decimal& v, const char* pic) { return v.isZero() ? std::string() : format(v, pic); };
  g.computed(
      208 * kJobBlockMil, 0, 2600 * kJobBlockMil, [&b] { return b.goods.description; }, f);
  if (!preAlert)
    g.computed(
        2917 * kJobBlockMil, 0, 2000 * kJobBlockMil, [&b] { return b.goods.dims; }, f);
  g.computed((preAlert ? 4688 : 5208) * kJobBlockMil, 0, 40, [&b, num] { return num(b.goods.items); }, f,
             Align::Right)
      .computed((preAlert ? 5521 : 5833) * kJobBlockMil, 0, 60,
                [&b, dec] { return dec(b.goods.weight, "@n11.1"); }, f, Align::Right)
      .computed((preAlert ? 6771 : 6875) * kJobBlockMil, 0, 50,
                [&b, dec] { return dec(b.goods.cubic, "@n_9.3"); }, f, Align::Right);
  l.add(g);
  Band t;
  t.name = "INVTOTALS";
  t.height = 18;
  t.box(0, 2, w, 14);
  t.text((preAlert ? 3542 : 4479) * kJobBlockMil, 4, "Totals", bold)
      .computed((preAlert ? 4688 : 5208) * kJobBlockMil, 4, 40, [&b] { return std::to_string(b.items); },
                bold, Align::Right)
      .computed((preAlert ? 5521 : 5833) * kJobBlockMil, 4, 60, [&b] { return format(b.weight, "@n11.1"); },
                bold, Align::Right)
      .computed((preAlert ? 6771 : 6875) * kJobBlockMil, 4, 50, [&b] { return format(b.cubic, "@n_9.3"); },
                bold, Align::Right);
  l.add(t);
  Band& foot = l.footer;
  // The pre-alert's footer is 144 points, enough for the boxes that end at 104. The delivery note
  // needs 288 for the receipt and signature lines, the last of which starts at 240.
  foot.height = (preAlert ? 2 : 4) * 72;
  foot.box(0, 0, w * 0.6, 60).text(4, 2, "HANDLING INFORMATION AND SPECIAL INSTRUCTIONS", bold);
  foot.computed(
      8, 14, w * 0.6 - 12, [&b] { return b.driverInstr; }, f);
  foot.box(w * 0.62, 0, w * 0.38, 60)
      .text(w * 0.62 + 4, 10, "DANGEROUS GOODS         YES / NO", f)
      .text(w * 0.62 + 4, 30, "DECLARATION ENCLOSED         YES / NO", f);
  foot.box(0, 64, w, 40).text(4, 66, "Documents Attached:", bold);
  if (!preAlert) {
    foot.text(0, 112, "Prepared by:", bold)
        .computed(
            60, 112, 150, [&b] { return cut(b.preparedBy, 25); }, f)
        .text(220, 112, "Date:", bold)
        .computed(
            250, 112, 80, [&b] { return formatDate(b.reportDate, "@d17"); }, f)
        .text(350, 112, "SIGNATURE:", bold);
    foot.text(0, 130, "The above shipment has been received in good order and condition", f);
    foot.text(0, 146, "Above shipment received for", f).text(300, 146, "Remarks if any", f);
    foot.text(0, 166, "Receiver's", bold);
    foot.text(0, 180, "Name " + std::string(24, '_'), f)
        .text(0, 196, "Signature: " + std::string(22, '_'), f);
    foot.text(0, 212, "Date: " + std::string(21, '_'), f).text(w / 2, 196, std::string(31, '_'), f);
    foot.text(w / 2, 240, "Stamp:", bold);
  }
  return l;
}

}  // namespace vok::site
