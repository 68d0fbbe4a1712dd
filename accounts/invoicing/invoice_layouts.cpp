/*
 * Builds the page layout of an invoice for a given kind: a header plus named bands of fixed text,
 * boxes and computed fields. Builder first chooses the job columns and the places of the amounts,
 * and the band methods then copy those positions into the bands. Computed fields hold small
 * functions that read the InvoiceState when they are called, so a band shows whatever the state's
 * current line holds at that moment. The state must therefore outlive the layout and be filled
 * before a band is printed. Kind-specific bands are added last, under names the general ones have
 * already used.
 */
#include "accounts/invoicing/invoice_layouts.h"

#include <functional>
#include <vector>

#include "platform/base/money_text.h"
#include "platform/base/picture.h"

namespace vok::invoicing {

using report::Align;
using report::Band;
using report::Font;

namespace {

// An inch is 72 points, so 1000 thousandths are 72 points and a column at 9188 starts at about
// 661.5.
constexpr double kMil = 0.072;   // points per thousandth of an inch
constexpr double kLine = 12;     // one counted detail line
// A field 8 digits wide takes 8 * 4.45 = 35.6 points. The value fits 8 point text only; the larger
// fonts of the remittance band use their own digit widths.
constexpr double kDigit = 4.45;  // an Arial 8 digit, for "N wide" amounts
constexpr std::uint32_t kTeal = 0x008080;
const Font kDetail{"Arial", 8};
const Font kDetailBold{"Arial", 8, true};
const Font kLabel{"Arial", 10};
const Font kLabelBold{"Arial", 10, true};
constexpr std::uint32_t kGrey = 0xD8D8D8;
constexpr std::uint32_t kSilver = 0xC0C0C0;

using Getter = std::function<std::string()>;

std::string amount(const Decimal& d) { return moneyText(d); }
std::string amountOrBlank(const Decimal& d) { return moneyText(d, {.blankZero = true}); }
// Zero gives an empty string, so a job without items leaves the column blank instead of showing 0.
std::string whole(long n) { return n == 0 ? std::string() : format(static_cast<long long>(n), "@n_6"); }
// Used for weight and cubic, where zero is likewise left blank. The picture sets the decimals, one
// for weight and three for cubic.
std::string dec(const Decimal& d, const char* picture) {
  return d.isZero() ? std::string() : format(d, picture);
}

// One column of the job line. The same list drives the heading band, the job line and the leg
// line, so a change here moves all three together. Positions and widths are in points, and head2
// is an empty string, never null, when the heading has one row.
struct Column {
  double x, w;
  const char* head1;
  const char* head2;
  Getter value;
  Align align = Align::Left;
  // Minus one means the heading shares the value's place, width and alignment. Columns made with
  // at() carry a real position here.
  double headX = -1;  // where the heading starts, when it is placed apart from the value
};

// A column placed in thousandths of an inch: the value at `x`, `chars` wide (a number
// right-aligned in that width, a text cut to it), the heading at `headX`.
Column at(double x, double chars, double headX, const char* head1, const char* head2, Getter value,
          Align align = Align::Left) {
  // Numbers are measured in digits and text at 4 points a character: 8 digits give 35.6 points,
  // and a 50 character pickup gives 200.
  const double w = align == Align::Right ? chars * kDigit : chars * 4.0;
  return {x * kMil, w, head1, head2, std::move(value), align, headX * kMil};
}

// Positions shared by the bands outside the job columns, in points from the left edge of the
// detail area. The three amount positions stay zero until build() sets them.
struct Geometry {
  double width;        // detail area
  double chargeX = 0;  // the three amount columns of the other bands
  double gstX = 0;
  double totalX = 0;
  double amountW = 52;
};

class Builder {
 public:
  // The orientation and margins are set before pageWidth() is asked for, since the detail width is
  // derived from it.
  Builder(LayoutKind kind, const InvoiceState& s) : kind_(kind), s_(s) {
    landscape_ = isLandscape(kind);
    l_.landscape = landscape_;
    // Narrow margins: the landscape detail area is 11 inches wide, the portrait one 7.8.
    l_.marginLeft = l_.marginRight = 18;
    if (landscape_) {
      l_.marginTop = 302 * kMil;  // the detail area starts 2 inches down
      l_.marginBottom = 18;
    }
    // Takes off the two 18 point side margins.
    g_.width = l_.pageWidth() - 36;
  }

  // The order matters. The column list comes first because later bands take their text position
  // from its third entry, and the amount positions must be final before any band is built because
  // bands store them as plain numbers. The layout is moved out at the end, so a builder can be
  // used once.
  report::ReportLayout build() {
    columns();
    if (!landscape_) g_.amountW = 46;
    // Worked back from the right edge W. With the default width of 52 the total starts at W-52,
    // the GST at W-100 and the charge at W-156. With 46 they are W-46, W-94 and W-144. The GST
    // field is 44 wide, which leaves a gap of 4 before the total.
    g_.totalX = g_.width - g_.amountW;
    g_.gstX = g_.totalX - 48;
    g_.chargeX = g_.gstX - g_.amountW - 4;
    // The customer layouts keep the amounts where their job lines have them.
    if (kind_ == LayoutKind::Yrb) {
      // These replace the positions computed above and repeat the charge, GST and total positions
      // of the YRB columns in columns(). Change both places together, or totals will no longer
      // stand under the job amounts.
      g_.chargeX = 9188 * kMil;
      g_.gstX = 10156 * kMil;
      g_.totalX = 10573 * kMil;
      g_.amountW = 8 * kDigit;
    } else if (kind_ == LayoutKind::Kdw) {
      // The same pairing for KDW: 5521, 6708 and 7188 are also the charge, GST and total positions
      // in its column list.
      g_.chargeX = 5521 * kMil;
      g_.gstX = 6708 * kMil;
      g_.totalX = 7188 * kMil;
      g_.amountW = 9 * kDigit;
    }
    header();
    transportHead();
    jobLine();
    legLine();
    simpleBands();
    amountBands();
    remittance();
    // These run after the general bands and add bands under names already in the layout, such as
    // OTHER_CHARGE_DET and TOTAL_JOB_CHARGES, so they must stay behind the general calls.
    if (kind_ == LayoutKind::Yrb) yrbBands();
    if (kind_ == LayoutKind::LandscapeFuel) fuelBands();
    if (kind_ == LayoutKind::Kdw) kdwBands();
    return std::move(l_);
  }

 private:
  void columns() {
    // The getters capture this local reference, which ties them to the document's state. Naming s_
    // inside them would capture the builder, which is gone by the time they run.
    const InvoiceState& s = s_;
    auto date = [&s] { return formatDate(s.line.date, "@d5-"); };
    auto jobNo = [&s] { return format(static_cast<long long>(s.line.jobNo), "@n_8"); };
    // Makes a getter for any text field, cut to n characters. Shorter text passes unchanged, so
    // with n at 15 a 20 character pickup loses its last five.
    auto text = [&s](const std::string InvoiceLine::*m, std::size_t n) {
      return [&s, m, n] { return std::string(s.line.*m).substr(0, n); };
    };
    auto items = [&s] { return whole(s.line.items); };
    auto weight = [&s] { return dec(s.line.weight, "@n_7.1"); };
    auto cubic = [&s] { return dec(s.line.cubic, "@n_7.3"); };
    // Like text, this takes a member pointer and returns a getter. The pointer is captured by
    // value because the parameter ends with the call.
    auto time = [&s](Time InvoiceLine::*m) { return [&s, m] { return formatTime(s.line.*m, "@t1"); }; };
    auto money = [&s](Decimal InvoiceLine::*m) { return [&s, m] { return amount(s.line.*m); }; };
    const Align R = Align::Right;
    switch (kind_) {
      case LayoutKind::Landscape:
        // Positions here are direct points and headX is left out, so each heading sits exactly
        // over its value.
        cols_ = {{0, 40, "Date", "", date},
                 {42, 40, "Job No.", "", jobNo, R},
                 {88, 72, "Pickup", "", text(&InvoiceLine::from, 15)},
                 {162, 78, "Delivery", "", text(&InvoiceLine::to, 17)},
                 {242, 88, "Reference", "", text(&InvoiceLine::reference, 20)},
                 {332, 42, "Line/CN#", "", text(&InvoiceLine::conNote, 8)},
                 {376, 38, "Serv.", "", text(&InvoiceLine::service, 8)},
                 {414, 26, "Items", "", items, R},
                 {442, 36, "Weight", "", weight, R},
                 {480, 38, "Cubic", "", cubic, R},
                 {522, 28, "Wait", "Time", time(&InvoiceLine::wait)},
                 {552, 28, "Hire", "Time", time(&InvoiceLine::hire)},
                 {594, 56, "Charge", "ex GST", money(&InvoiceLine::charge), R},
                 {652, 48, "GST", "", money(&InvoiceLine::gst), R},
                 {700, 56, "Total Amt.", "", money(&InvoiceLine::total), R}};
        break;
      case LayoutKind::LandscapeFuel: {
        // Rounds to two decimals and applies the given picture, which lets each narrow column have
        // its own width. The ordinary amounts go through moneyText instead.
        auto plain = [&s](Decimal InvoiceLine::*m, const char* picture) {
          return [&s, m, picture] { return format((s.line.*m).rescaled(2), picture); };
        };
        // The third argument places the heading apart from the value: the date prints at 0, but
        // its heading starts at 188 thousandths, or about 13.5 points.
        cols_ = {at(0, 12, 188, "Date", "", date),
                 at(625, 8, 719, "Job No.", "", jobNo, R),
                 at(1354, 15, 1469, "Pickup", "", text(&InvoiceLine::from, 15)),
                 at(2396, 17, 2521, "Delivery", "", text(&InvoiceLine::to, 17)),
                 at(3542, 20, 3563, "Reference", "", text(&InvoiceLine::reference, 20)),
                 at(4917, 8, 4813, "Line/CN#", "", text(&InvoiceLine::conNote, 8)),
                 at(5521, 8, 5531, "Serv.", "", text(&InvoiceLine::service, 8)),
                 at(6146, 4, 6094, "Items", "", items, R),
                 at(6563, 7, 6563, "Weight", "", weight, R),
                 at(7083, 7, 7146, "Cubic", "", cubic, R),
                 at(7646, 6, 7667, "Wait", "Time", time(&InvoiceLine::wait)),
                 at(8021, 6, 8083, "Hire", "Time", time(&InvoiceLine::hire)),
                 at(8448, 9, 8542, "Job", "Charge", money(&InvoiceLine::charge), R),
                 at(9031, 7, 9188, "Fuel", "Chg.", plain(&InvoiceLine::fuel, "@n-8.2"), R),
                 at(9448, 6, 9646, "Toll", "Chg.", plain(&InvoiceLine::toll, "@n-7.2"), R),
                 at(9833, 7, 10010, "GST", "", plain(&InvoiceLine::gst, "@n-8.2"), R),
                 at(10271, 9, 10458, "Total", "", money(&InvoiceLine::total), R)};
        break;
      }
      case LayoutKind::Kdw: {
        auto plain = [&s](Decimal InvoiceLine::*m, const char* picture) {
          return [&s, m, picture] { return format((s.line.*m).rescaled(2), picture); };
        };
        // This kind has no pickup or delivery column. The Customer column shows the line's to
        // field, cut to 30 characters.
        cols_ = {at(0, 12, 198, "Date", "", date),
                 at(583, 8, 698, "Job No.", "", jobNo, R),
                 at(1250, 30, 1250, "Customer", "", text(&InvoiceLine::to, 30)),
                 at(3438, 20, 3552, "Reference", "", text(&InvoiceLine::reference, 20)),
                 at(4792, 10, 4844, "Serv.", "", text(&InvoiceLine::service, 10)),
                 at(5521, 9, 5667, "Charge", "ex Fuel", money(&InvoiceLine::charge), R),
                 at(6115, 7, 6313, "Fuel", "Amt.", plain(&InvoiceLine::fuel, "@n-8.2"), R),
                 at(6708, 6, 6875, "GST", "", plain(&InvoiceLine::gst, "@n-7.2"), R),
                 at(7188, 8, 7385, "Total", "Amount", plain(&InvoiceLine::total, "@n-9.2"), R)};
        break;
      }
      case LayoutKind::Yrb: {
        auto plain = [&s](Decimal InvoiceLine::*m, const char* picture) {
          return [&s, m, picture] { return format((s.line.*m).rescaled(2), picture); };
        };
        // The YRB columns for job number and cubic are one character narrower than the shared
        // getters allow, so they get pictures of their own.
        auto jobNo7 = [&s] { return format(static_cast<long long>(s.line.jobNo), "@n_7"); };
        auto cubic6 = [&s] { return dec(s.line.cubic, "@n_6.3"); };
        cols_ = {at(156, 12, 292, "Date", "", date),
                 at(729, 7, 781, "Job No.", "", jobNo7, R),
                 at(1354, 50, 1365, "Pickup", "", text(&InvoiceLine::from, 50)),
                 at(3542, 50, 3583, "Delivery", "", text(&InvoiceLine::to, 50)),
                 at(6042, 20, 6042, "Reference", "", text(&InvoiceLine::reference, 20)),
                 at(7396, 10, 7458, "Serv.", "", text(&InvoiceLine::service, 10)),
                 at(8031, 4, 8000, "Items", "", items, R),
                 at(8323, 7, 8385, "Weight", "", weight, R),
                 at(8771, 6, 8844, "Cubic", "", cubic6, R),
                 at(9188, 8, 9292, "Job", "Charge", plain(&InvoiceLine::charge, "@n-9.2"), R),
                 at(9708, 7, 9906, "Fuel", "Chg.", plain(&InvoiceLine::fuel, "@n-8.2"), R),
                 at(10156, 7, 10333, "GST", "", plain(&InvoiceLine::gst, "@n-8.2"), R),
                 at(10573, 8, 10667, "Total", "Amount", plain(&InvoiceLine::total, "@n-9.2"), R)};
        break;
      }
      case LayoutKind::Portrait:
        // The amounts are missing from this list on purpose of the shared geometry:
        // amountColumns() adds them to the job line, and transportHead() adds their headings.
        cols_ = {{0, 36, "Date", "", date},
                 {37, 34, "Job No.", "", jobNo, R},
                 {76, 60, "Pickup", "", text(&InvoiceLine::from, 15)},
                 {138, 60, "Delivery", "", text(&InvoiceLine::to, 15)},
                 {200, 56, "Reference", "", text(&InvoiceLine::reference, 15)},
                 {258, 26, "Serv.", "", text(&InvoiceLine::service, 6)},
                 {286, 18, "Items", "", items, R},
                 {306, 28, "Weight", "", weight, R},
                 {336, 28, "Cubic", "", cubic, R},
                 {366, 26, "Time", "on Job", time(&InvoiceLine::timeOnJob)}};
        break;
    }
  }

  // The YRB header: the customer's logo text and firm name, the addressee in a box, no
  // company name line, client ABN or due date.
  void yrbHeader() {
    const InvoiceState& s = s_;
    Band& h = l_.header;
    // Turns a pointer to a text field of the state into a getter, so header fields show the
    // state's text at print time.
    auto v = [&s](const std::string InvoiceState::*m) { return [&s, m] { return s.*m; }; };
    auto T = [](double thou) { return thou * kMil; };
    const Font label{"Arial", 10};
    h.text(T(354), 0, "YRB", Font{"Times New Roman", 36, true}, 0, Align::Left, kTeal);
    h.computed(
        T(1688), T(83), T(5000), [&s] { return s.branch.coyName; }, Font{"Times New Roman", 20, false, true},
        Align::Left, kTeal);
    for (int i = 0; i < 4; ++i)
      h.computed(
          T(5073), T(167 * i), T(4000), [&s, i] { return s.branch.invMsg[static_cast<std::size_t>(i)]; },
          kDetailBold, Align::Right);
    h.computed(T(8750), T(1000), T(2400), v(&InvoiceState::title), Font{"Arial", 14, true});
    h.computed(T(8750), T(1333), T(2400), v(&InvoiceState::abnLine), Font{"Arial", 10, true});
    h.box(T(833), T(667), T(3438), T(1000));
    h.text(T(875), T(680), "To", kDetailBold);
    const std::string InvoiceState::*lines[] = {&InvoiceState::clientName, &InvoiceState::addr1,
                                                &InvoiceState::addr2, &InvoiceState::addr3};
    // The address lines start at 833, 1000, 1167 and 1334, so the last one stands level with the
    // postcode placed at 1333.
    for (int i = 0; i < 4; ++i) h.computed(T(1042), T(833 + 167 * i), T(2600), v(lines[i]), label);
    h.computed(T(3646), T(1333), T(600), v(&InvoiceState::pcode), Font{"Arial", 10, true});
    h.text(T(4792), T(667), "Account:", label)
        .computed(T(5417), T(667), T(1600), v(&InvoiceState::clientCode), label);
    h.text(T(4479), T(1000), "Period Ending:", label)
        .computed(
            T(5417), T(1000), T(1600), [&s] { return formatDate(s.periodEnd, "@d6-"); }, label);
    h.text(T(5000), T(1333), "Page:", label).pageNumber(T(5417), T(1333), T(600), label);
    // Added to the top margin of 302, this gives 2000 thousandths, which puts the first detail
    // line exactly 2 inches down the page.
    h.height = T(1698);
  }

  void header() {
    const InvoiceState& s = s_;
    Band& h = l_.header;
    const double w = g_.width;
    auto v = [&s](const std::string InvoiceState::*m) { return [&s, m] { return s.*m; }; };
    // The YRB header sets its own height and shares nothing with the fields below, so the method
    // ends here.
    if (kind_ == LayoutKind::Yrb) {
      yrbHeader();
      return;
    } else {
      h.computed(
          0, 0, w * 0.6, [&s] { return s.branch.coyName; }, Font{"Arial", 14, true, true});
      h.computed(0, 18, w * 0.6, v(&InvoiceState::abnLine), Font{"Arial", landscape_ ? 14.0 : 12.0, true});
    }
    // The lines fall at 36, 46, 56 and 66 points, which keeps the last one above the Bill To box
    // at 80.
    for (int i = 0; i < 4; ++i)
      h.computed(
          0, 36 + 10 * i, w * 0.6, [&s, i] { return s.branch.invMsg[static_cast<std::size_t>(i)]; }, kDetail);
    // The title block is 200 points wide against the right edge. Below the title, the due date
    // prompt takes 110 of them and the date the other 90.
    const double rx = w - 200;
    h.computed(rx, 0, 200, v(&InvoiceState::title), Font{"Arial", landscape_ ? 18.0 : 14.0, true},
               Align::Right);
    h.computed(rx, 24, 110, v(&InvoiceState::dueDatePrompt), kLabel)
        .computed(
            rx + 110, 24, 90, [&s] { return formatDate(s.dueDate, "@d6-"); }, kLabel, Align::Right);
    // The box runs from 80 to 146, and the header height of 152 leaves 6 points below it. The
    // fourth address line is narrower than the others because the postcode starts at 200, where
    // that line ends.
    h.box(0, 80, 250, 66);
    h.text(4, 82, "Bill To", kDetailBold);
    h.computed(10, 92, 236, v(&InvoiceState::clientName), kLabel)
        .computed(10, 104, 236, v(&InvoiceState::addr1), kLabel)
        .computed(10, 116, 236, v(&InvoiceState::addr2), kLabel)
        .computed(10, 128, 190, v(&InvoiceState::addr3), kLabel)
        .computed(200, 128, 46, v(&InvoiceState::pcode), kLabel);
    const double lx = 270, vx = 350;
    h.text(lx, 84, "Account:", kLabel).computed(vx, 84, 120, v(&InvoiceState::clientCode), kLabelBold);
    h.text(lx, 98, "Client ABN:", kLabel).computed(vx, 98, 120, v(&InvoiceState::clientAbn), kLabel);
    h.text(lx, 112, "Period Ending:", kLabel)
        .computed(
            vx, 112, 120, [&s] { return formatDate(s.periodEnd, "@d6-"); }, kLabel);
    h.text(lx, 126, "Page:", kLabel).pageNumber(vx, 126, 40, kLabel);
    h.height = 152;
  }

  void transportHead() {
    Band b;
    b.name = "TRANSPORTHEAD";
    b.height = 2 * kLine;
    if (kind_ == LayoutKind::Yrb)
      b.box(104 * kMil, 0, 11042 * kMil, 333 * kMil, kSilver);
    else if (kind_ == LayoutKind::Kdw)
      b.box(-104 * kMil, 0, 7917 * kMil, 333 * kMil, kGrey);
    else
      b.box(0, 0, g_.width, 333 * kMil, kGrey);
    // Two rows of headings inside the box's 0.333 inch.
    const double row2 = 333 * kMil / 2;
    for (const Column& c : cols_) {
      // A heading with its own place is drawn there without width or alignment. For example,
      // Line/CN# in the fuel layout starts at 4813, about 7.5 points left of its value at 4917.
      // The -1 marker fails this test and falls through to the value's own place.
      if (c.headX >= -200 * kMil && c.headX != -1) {
        b.text(c.headX, 1, c.head1, kDetailBold);
        // Tests the first character, so an empty second heading adds nothing to the band.
        if (*c.head2) b.text(c.headX, row2, c.head2, kDetailBold);
        continue;
      }
      // Using the column's width and alignment puts the heading of a right-aligned number over its
      // last digits.
      b.text(c.x, 1, c.head1, kDetailBold, c.w, c.align);
      if (*c.head2) b.text(c.x, row2, c.head2, kDetailBold, c.w, c.align);
    }
    // The portrait column list has no amounts, so their headings are placed here from the same
    // geometry that amountColumns() uses.
    if (kind_ == LayoutKind::Portrait) {
      b.text(g_.chargeX, 1, "Charge", kDetailBold, g_.amountW, Align::Right)
          .text(g_.chargeX, row2, "ex GST", kDetailBold, g_.amountW, Align::Right)
          .text(g_.gstX, 1, "GST", kDetailBold, 44, Align::Right)
          .text(g_.totalX, 1, "Total", kDetailBold, g_.amountW, Align::Right)
          .text(g_.totalX, row2, "Amount", kDetailBold, g_.amountW, Align::Right);
    }
    l_.add(b);
  }

  // The portrait-style layouts keep the three amounts at the right edge.
  void amountColumns(Band& b) {
    // Reads charge, GST and total from the current line. Whoever prints a band that uses this must
    // set all three, since a zero is formatted like any other amount.
    const InvoiceState& s = s_;
    b.computed(
         g_.chargeX, 0, g_.amountW, [&s] { return amount(s.line.charge); }, kDetail, Align::Right)
        .computed(
            g_.gstX, 0, 44, [&s] { return amount(s.line.gst); }, kDetail, Align::Right)
        .computed(
            g_.totalX, 0, g_.amountW, [&s] { return amount(s.line.total); }, kDetail, Align::Right);
  }

  void jobLine() {
    Band b;
    b.name = "INVDET";
    b.height = kLine;
    // Each getter is copied into the band, so the band does not depend on the column list after
    // the builder is gone.
    for (const Column& c : cols_) b.computed(c.x, 0, c.w, c.value, kDetail, c.align);
    // The other kinds already have charge, GST and total among their columns, and adding them here
    // would print them twice.
    if (kind_ == LayoutKind::Portrait) amountColumns(b);
    l_.add(b);
  }

  void legLine() {
    Band b;
    b.name = "INVFOJ";
    b.height = kLine;
    if (kind_ == LayoutKind::Kdw) {
      // The leg's first delivery detail line and its service only.
      const InvoiceState& s = s_;
      // The delivery text starts at 1250, directly under the Customer column of the job line, with
      // its label to the left at 833.
      b.text(833 * kMil, 0, "On To:", kDetail)
          .computed(
              1250 * kMil, 0, 120, [&s] { return s.line.to.substr(0, 30); }, kDetail)
          .computed(
              5031 * kMil, 0, 45, [&s] { return s.line.service.substr(0, 10); }, kDetail);
      l_.add(b);
      return;
    }
    // The label stands at 225 points, before the Delivery column at about 255, because the YRB leg
    // line puts no text in the Pickup column.
    if (kind_ == LayoutKind::Yrb) b.text(3125 * kMil, 0, "On To:", kDetail);
    // The band outlives this builder: it reads the document's state, never the builder.
    const InvoiceState& s = s_;
    // Columns are picked by their heading text, so renaming a heading in columns() silently drops
    // its value from the leg line. Date, job number, reference and the amounts are not picked and
    // stay blank for a leg.
    for (const Column& c : cols_) {
      const std::string head = c.head1;
      // The line's text takes the place of the pickup and is right-aligned, so it ends just before
      // the delivery it introduces.
      if (head == "Pickup" && kind_ != LayoutKind::Yrb)
        b.computed(
            c.x, 0, c.w, [&s] { return s.line.text; }, kDetail, Align::Right);
      if (head == "Delivery" || head == "Customer" || head == "Serv." || head == "Items" ||
          head == "Weight" || head == "Cubic" || head == "Wait" || head == "Hire" ||
          (head == "Time" && kind_ == LayoutKind::Portrait))
        b.computed(c.x, 0, c.w, c.value, kDetail, c.align);
    }
    l_.add(b);
  }

  void simpleBands() {
    const InvoiceState& s = s_;
    // Free text starts under the third column, which is the pickup or, for KDW, the customer: 88
    // points in the landscape layout and 76 in the portrait one. The 80 is a fallback for a list
    // with fewer than three columns.
    const double textX = cols_.size() > 2 ? cols_[2].x : 80;
    // Builds a band with a single field showing the current line's text from x to the right edge.
    // The bands made this way differ in name, indent, height and font, so the caller selects one
    // by name and sets the same text field for each.
    auto textBand = [&](const char* name, double x, double height = kLine, Font f = kDetail) {
      Band b;
      b.name = name;
      b.height = height;
      b.computed(
          x, 0, g_.width - x, [&s] { return s.line.text; }, f);
      l_.add(b);
    };
    textBand("INVADDITIONALCHG", textX);
    textBand("INVCOMMENT", textX);
    textBand("MSGDET", 20, kLine, kDetail);
    textBand("GSTCREDITS", textX);
    textBand("SETTLDISC", 20, 2 * kLine, Font{"Arial", 10});
    // Takes its figure from the line's total alone; the charge and GST of the line are not shown.
    Band bfwd;
    bfwd.name = "BFWD";
    bfwd.height = kLine;
    bfwd.text(textX, 0, "Balance Brought Forward", kDetailBold)
        .computed(
            g_.totalX, 0, g_.amountW, [&s] { return amount(s.line.total); }, kDetailBold, Align::Right);
    l_.add(bfwd);
    Band cont;
    cont.name = "CONTINUE";
    cont.height = 2 * kLine;
    // Starts a new page after the notice, so whatever is printed next falls on the following page.
    cont.newPageAfter = true;
    cont.box(0, 2, g_.width, kLine + 4);
    cont.text(0, 4, "This invoice continues on next page ...", kDetailBold, g_.width, Align::Centre);
    l_.add(cont);
    l_.add(Band::blankLine(kLine));
    // The container number travels in the line's reference field and its type in the text field,
    // so both must be set before this band is printed.
    Band container;
    container.name = "INVCONTAINER";
    container.height = kLine;
    container.text(textX + 40, 0, "Container:", kDetail)
        .computed(
            textX + 90, 0, 110, [&s] { return s.line.reference; }, kDetail)
        .text(textX + 210, 0, "Type:", kDetail)
        .computed(
            textX + 240, 0, 160, [&s] { return s.line.text; }, kDetail);
    l_.add(container);
    // The title takes the first row and the underlined headings the second. They use the same
    // positions as the fields of SUMMARYDET and must move with them.
    Band head;
    head.name = "SUMMARYHEAD";
    head.height = 2 * kLine;
    head.text(20, 0, "Summary by Reference:", kDetailBold)
        .text(textX, kLine, "Reference", Font{"Arial", 8, true, false, true})
        .text(g_.chargeX, kLine, "Amount", Font{"Arial", 8, true, false, true}, g_.amountW, Align::Right)
        .text(g_.gstX, kLine, "GST", Font{"Arial", 8, true, false, true}, 44, Align::Right)
        .text(g_.totalX, kLine, "Total", Font{"Arial", 8, true, false, true}, g_.amountW, Align::Right);
    l_.add(head);
    Band wh;
    wh.name = "WAREHOUSE_HEAD";
    // Two points more than the box, which keeps the first warehouse line clear of its lower edge.
    // The headings at 0, 50 and textX + 40 match the fields of WAREHOUSE_DET.
    wh.height = 2 * kLine + 2;
    wh.box(0, 0, g_.width, 2 * kLine, kGrey);
    wh.text(0, 1, "Date", kDetailBold)
        .text(50, 1, "Service", kDetailBold)
        .text(textX + 40, 1, "Description", kDetailBold)
        .text(g_.chargeX, 1, "Charge", kDetailBold, g_.amountW, Align::Right)
        .text(g_.chargeX, kLine, "ex GST", kDetailBold, g_.amountW, Align::Right)
        .text(g_.gstX, 1, "GST", kDetailBold, 44, Align::Right)
        .text(g_.totalX, 1, "Total Amt.", kDetailBold, g_.amountW, Align::Right);
    l_.add(wh);
  }

  void amountBands() {
    const InvoiceState& s = s_;
    const double textX = cols_.size() > 2 ? cols_[2].x : 80;
    // Builds a band whose left part comes from extra and whose right part is the usual three
    // amounts. The function is called at once, so it may capture local variables by reference; the
    // getters inside it must still capture only the state or plain values.
    auto band = [&](const char* name, double height, std::function<void(Band&)> extra) {
      Band b;
      b.name = name;
      b.height = height;
      extra(b);
      amountColumns(b);
      l_.add(b);
    };
    band("OTHER_CHARGE_DET", kLine, [&](Band& b) {
      b.computed(
          textX, 0, g_.chargeX - textX, [&s] { return s.line.text; }, kDetail);
    });
    // The label is fixed and starts 80 points left of the charge, so the line's text is not
    // printed for this fee.
    band("ADMINFEE", kLine, [&](Band& b) { b.text(g_.chargeX - 80, 0, "Account Fee ", kDetail); });
    band("SETTLDISC2", 2 * kLine, [&](Band& b) {
      b.computed(
          20, 0, g_.chargeX - 20, [&s] { return s.line.text; }, kDetail);
    });
    band("SUMMARYDET", kLine, [&](Band& b) {
      b.computed(
          textX, 0, 120, [&s] { return s.line.reference; }, kDetail);
    });
    band("SECTIONTOTAL", 2 * kLine, [&](Band& b) {
      b.computed(
          textX, 0, g_.chargeX - textX, [&s] { return s.line.text; }, kDetailBold);
    });
    band("WAREHOUSE_DET", kLine, [&](Band& b) {
      b.computed(
           0, 0, 48, [&s] { return formatDate(s.line.date, "@d5-"); }, kDetail)
          .computed(
              50, 0, 80, [&s] { return s.line.service; }, kDetail)
          .computed(
              textX + 40, 0, g_.chargeX - textX - 40, [&s] { return s.line.text; }, kDetail);
    });
    Band pcj;
    pcj.name = "PCJDET";
    pcj.height = kLine;
    pcj.computed(
           0, 0, 48, [&s] { return formatDate(s.line.date, "@d5-"); }, kDetail)
        .computed(
            50, 0, 30, [&s] { return s.line.kind; }, kDetail)
        .computed(
            textX, 0, 90, [&s] { return s.line.reference; }, kDetail)
        .computed(
            textX + 100, 0, 120, [&s] { return s.line.text; }, kDetail);
    // In these two kinds a payment line shows only its total. The others add charge and GST
    // columns.
    const bool portrait = kind_ == LayoutKind::Portrait || kind_ == LayoutKind::Kdw;
    if (!portrait) {
      // Zero charge and GST are left blank here, while the total below prints even when it is
      // zero.
      pcj.computed(
             g_.chargeX, 0, g_.amountW, [&s] { return amountOrBlank(s.line.charge); }, kDetail, Align::Right)
          .computed(
              g_.gstX, 0, 44, [&s] { return amountOrBlank(s.line.gst); }, kDetail, Align::Right);
    }
    pcj.computed(
        g_.totalX, 0, g_.amountW, [&s] { return amount(s.line.total); }, kDetail, Align::Right);
    l_.add(pcj);
    Band tjc;
    tjc.name = "TOTAL_JOB_CHARGES";
    tjc.height = 3 * kLine;
    // The two rules lie at 2 and 24 points with the figures between them at 6. Both start 90
    // points left of the charge, where the caption begins.
    tjc.line(g_.chargeX - 90, 2, g_.width, 2);
    tjc.text(g_.chargeX - 90, kLine * 0.5, "Total Job Charges", kDetailBold);
    if (kind_ == LayoutKind::Kdw)
      tjc.computed(
          g_.chargeX - 40, kLine * 0.5, 36, [&s] { return amount(s.line.fuel); }, kDetailBold, Align::Right);
    amountColumnsAt(tjc, kLine * 0.5);
    tjc.line(g_.chargeX - 90, kLine * 2, g_.width, kLine * 2);
    l_.add(tjc);
  }

  // An amount `chars` wide ending where a control of that width placed at `x` ends.
  static Getter figure(const Decimal& d, const char* picture, bool blankWhenZero = false) {
    // The getter keeps a reference to the amount, not a copy, so it shows the value at print time.
    // The argument must be a field of the document's state; a temporary would be gone before the
    // getter runs. The picture is kept as a pointer too, so it should be a string literal. With
    // blankWhenZero a zero amount gives empty text.
    return [&d, picture, blankWhenZero] {
      return blankWhenZero && d.isZero() ? std::string() : format(d.rescaled(2), picture);
    };
  }

  // The bands whose places the YRB layout fixes, in thousandths of an inch.
  void yrbBands() {
    const InvoiceState& s = s_;
    const InvoiceTotals& t = s.totals;
    auto T = [](double thou) { return thou * kMil; };
    const Font label{"Arial", 10}, labelBold{"Arial", 10, true};
    Band container;
    container.name = "INVCONTAINER";
    container.height = kLine;
    // Container number and type are cut to 20 and 30 characters to stay within their fixed places.
    container.text(T(2813), 0, "Container:", kDetail)
        .computed(
            T(3438), 0, T(1500), [&s] { return s.line.reference.substr(0, 20); }, kDetail)
        .text(T(5000), 0, "Type:", kDetail)
        .computed(
            T(5417), 0, T(2200), [&s] { return s.line.text.substr(0, 30); }, kDetail);
    l_.add(container);
    Band disc;
    disc.name = "SETTLDISC2";
    disc.height = 2 * kLine;
    disc.computed(
            T(1354), 0, T(7700), [&s] { return s.line.text; }, kDetail)
        .computed(T(9188), 0, 8 * kDigit, figure(s.line.charge, "@n-9.2"), kDetail, Align::Right)
        .computed(T(10125), 0, 7 * kDigit, figure(s.line.gst, "@n-8.2"), kDetail, Align::Right)
        .computed(T(10583), 0, 8 * kDigit, figure(s.line.total, "@n-9.2"), kDetail, Align::Right);
    l_.add(disc);
    Band other;
    other.name = "OTHER_CHARGE_DET";
    other.height = kLine;
    // Wider figures start further left so that the right edges stay close. This charge starts at
    // 9094 with 10 digits and ends near 699 points, while the 8 digit job charge starts at 9188
    // and ends near 697.
    other
        .computed(
            T(5313), 0, T(3700), [&s] { return s.line.text; }, label)
        .computed(T(9094), 0, 10 * kDigit, figure(s.line.charge, "@n-13.2"), kDetail, Align::Right)
        .computed(T(9969), 0, 10 * kDigit, figure(s.line.gst, "@n-13.2"), kDetail, Align::Right)
        .computed(T(10500), 0, 10 * kDigit, figure(s.line.total, "@n-13.2"), kDetail, Align::Right);
    l_.add(other);
    Band fee;
    fee.name = "ADMINFEE";
    fee.height = kLine;
    // The fee figures are narrower, 6 digits for the charge, and so start further right at 9292,
    // which ends them near 696 points.
    fee.text(T(8229), 0, "Account Fee ", label)
        .computed(T(9292), 0, 6 * kDigit, figure(s.line.charge, "@n-7.2"), kDetail, Align::Right)
        .computed(T(10229), 0, 5 * kDigit, figure(s.line.gst, "@n-6.2"), kDetail, Align::Right)
        .computed(T(10677), 0, 6 * kDigit, figure(s.line.total, "@n-7.2"), kDetail, Align::Right);
    l_.add(fee);
    Band r;
    r.name = "REMITLINES";
    r.height = T(1469);
    const Font big{"Arial", 11, true};
    // Returns a getter holding a reference to the amount, so it must be given fields of the
    // totals. The flag chooses between blank and a formatted zero.
    auto money$ = [](const Decimal& d, bool blankWhenZero) -> Getter {
      return [&d, blankWhenZero] {
        return blankWhenZero && d.isZero() ? std::string() : format(d.rescaled(2), "@n$-17.2");
      };
    };
    // Widths in this bar count digits of the 11 point font at about 6.1 points, so 14 digits take
    // 85.4. The 10 point figures further down use 5.6 instead.
    r.box(T(10), 0, T(11146), T(333), kSilver);
    r.text(T(188), T(70), "GST Charges", big)
        .computed(T(1271), T(70), 10 * 6.1, money$(t.gstCharges, false), big, Align::Right)
        .text(T(7365), T(80), "Current Period Total ( including GST )", labelBold)
        .computed(T(9938), T(70), 14 * 6.1, money$(t.currOs, false), big, Align::Right);
    r.text(T(146), T(385), "Please Remit with your payment", kDetail);
    // The row of dashes separates the invoice above from the slip returned with the payment, which
    // repeats the account, invoice number and period.
    r.text(T(1885), T(385), std::string(92, '-'), Font{"Arial", 8, true}, T(9375));
    r.computed(
        T(313), T(667), T(3800), [&s] { return s.branch.coyName; }, label);
    // The remittance lines follow the firm name at 833, 1000 and 1167. The branch must hold at
    // least three of them.
    for (int i = 0; i < 3; ++i)
      r.computed(
          T(313), T(833 + 167 * i), T(3800), [&s, i] { return s.branch.remit[static_cast<std::size_t>(i)]; },
          label);
    r.text(T(4510), T(667), "Account:", label)
        .computed(
            T(5208), T(667), T(1600), [&s] { return s.clientCode; }, label);
    r.text(T(4396), T(833), "Invoice No.", label)
        .computed(
            T(5208), T(833), T(1600), [&s] { return std::to_string(s.statementNo); }, labelBold);
    r.text(T(4167), T(1000), "Period Ending:", label)
        .computed(
            T(5208), T(1000), T(1600), [&s] { return formatDate(s.periodEnd, "@d6-"); }, label);
    // The same figure as in the bar above, but blank here when it is zero, whereas the bar shows
    // the zero.
    r.text(T(8958), T(667), "Current Period", label)
        .computed(T(10000), T(667), 14 * 5.6, money$(t.currOs, true), labelBold, Align::Right);
    // The captions come from the state, so their wording is chosen by whoever fills it. A zero
    // amount is blanked, but its caption still prints if it has text.
    r.computed(
         T(7083), T(1000), T(2917), [&s] { return s.overdueLit; }, label, Align::Right)
        .computed(T(10000), T(1000), 14 * 5.6, money$(t.overdue, true), label, Align::Right);
    r.computed(
         T(7083), T(1167), T(2917), [&s] { return s.totalOsLit; }, label, Align::Right)
        .computed(T(10000), T(1167), 14 * 5.6, money$(t.totalOs, true), labelBold, Align::Right);
    l_.add(r);
  }

  // The fuel-column layout's credit-card line: its own places, amounts blank when zero.
  void fuelBands() {
    const InvoiceState& s = s_;
    auto T = [](double thou) { return thou * kMil; };
    Band other;
    other.name = "OTHER_CHARGE_DET";
    other.height = kLine;
    // The last argument of each figure blanks a zero, so a line without GST leaves that place
    // empty. Fuel and toll have no field in this band.
    other
        .computed(
            T(3542), 0, T(4900), [&s] { return s.line.text; }, kDetail)
        .computed(T(8542), 0, 9 * kDigit, figure(s.line.charge, "@n-12.2", true), kDetail, Align::Right)
        .computed(T(9688), 0, 8 * kDigit, figure(s.line.gst, "@n-9.2", true), kDetail, Align::Right)
        .computed(T(10229), 0, 9 * kDigit, figure(s.line.total, "@n-12.2", true), kDetail, Align::Right);
    l_.add(other);
  }

  // The KDW total of the job charges: charge without fuel, fuel, GST and total between
  // two rules.
  void kdwBands() {
    const InvoiceState& s = s_;
    auto T = [](double thou) { return thou * kMil; };
    Band b;
    b.name = "TOTAL_JOB_CHARGES";
    b.height = T(594);
    // Each rule is 3229 thousandths long and ends at 7708, about 555 points, which is also where
    // the 10 digit total starting at 7083 ends.
    b.line(T(4479), T(94), T(4479 + 3229), T(94));
    // The caption and figures sit at 167, between the rules at 94 and 427. Widths grow to 10
    // digits for charge and total because sums run longer than single jobs.
    b.text(T(4479), T(167), "Total Job Charges", kDetailBold)
        .computed(T(5417), T(167), 10 * kDigit, figure(s.line.charge, "@n-13.2"), kDetailBold, Align::Right)
        .computed(T(6083), T(167), 8 * kDigit, figure(s.line.fuel, "@n-9.2"), kDetailBold, Align::Right)
        .computed(T(6615), T(167), 8 * kDigit, figure(s.line.gst, "@n-9.2"), kDetailBold, Align::Right)
        .computed(T(7083), T(167), 10 * kDigit, figure(s.line.total, "@n-13.2"), kDetailBold, Align::Right);
    b.line(T(4479), T(427), T(4479 + 3229), T(427));
    l_.add(b);
  }

  // The bold form of amountColumns() at a chosen height. Both read the same geometry, so totals
  // stay in line with the amounts above them.
  void amountColumnsAt(Band& b, double y) {
    const InvoiceState& s = s_;
    b.computed(
         g_.chargeX, y, g_.amountW, [&s] { return amount(s.line.charge); }, kDetailBold, Align::Right)
        .computed(
            g_.gstX, y, 44, [&s] { return amount(s.line.gst); }, kDetailBold, Align::Right)
        .computed(
            g_.totalX, y, g_.amountW, [&s] { return amount(s.line.total); }, kDetailBold, Align::Right);
  }

  void remittance() {
    const InvoiceState& s = s_;
    const InvoiceTotals& t = s.totals;
    Band b;
    b.name = "REMITLINES";
    b.height = 122;
    const double w = g_.width;
    b.box(0, 0, w, 18, kGrey);
    // Formats at once and returns text, unlike the YRB helper of the same name, which returns a
    // getter. The getters below copy this helper because it is local to the method, and hold the
    // totals by reference.
    auto money$ = [](const Decimal& d) { return format(d.rescaled(2), "@n$-15.2"); };
    // The grey bar depends on the kind: this one lists GST credits, then the period's charge, GST
    // and total in the amount columns. The fuel kind adds the fuel total at places of its own, and
    // the rest show GST and the period total in larger type.
    if (kind_ == LayoutKind::Landscape) {
      b.text(4, 4, "GST Credit Adjustments this period:", kDetailBold)
          .computed(
              170, 4, 60, [&t] { return amount(t.gstCredits); }, kDetailBold, Align::Right)
          .text(w - 380, 4, "Current Period Totals", kDetailBold)
          .computed(
              g_.chargeX, 4, g_.amountW, [&s] { return amount(s.periodXgst); }, kDetailBold, Align::Right)
          .computed(
              g_.gstX, 4, 44, [&t] { return amount(t.gstCharges); }, kDetailBold, Align::Right)
          .computed(
              g_.totalX, 4, g_.amountW, [&t] { return amount(t.currOs); }, kDetailBold, Align::Right);
    } else if (kind_ == LayoutKind::LandscapeFuel) {
      auto T = [](double thou) { return thou * kMil; };
      b.text(T(94), 4, "PERIOD TOTALS:", kDetailBold)
          .text(T(1417), 4, "GST Credit Adjustments:", kDetailBold)
          .computed(T(3104), 4, 10 * kDigit, figure(t.gstCredits, "@n-13.2"), kDetailBold, Align::Right)
          .text(T(4448), 4, "Job Chg:", kDetailBold)
          .computed(T(5094), 4, 11 * kDigit, figure(s.periodXgst, "@n-14.2"), kDetailBold, Align::Right)
          .text(T(6375), 4, "Fuel Chg:", kDetailBold)
          .computed(T(7052), 4, 10 * kDigit, figure(t.fuel, "@n-13.2"), kDetailBold, Align::Right)
          .text(T(8135), 4, "GST:", kDetailBold)
          .computed(T(8510), 4, 10 * kDigit, figure(t.gstCharges, "@n-13.2"), kDetailBold, Align::Right)
          .text(T(9615), 4, "Total:", kDetailBold)
          .computed(T(10000), 4, 11 * kDigit, figure(t.currOs, "@n-14.2"), Font{"Arial", 8, true},
                    Align::Right);
    } else {
      b.text(4, 3, "GST Charges", Font{"Arial", 11, true})
          .computed(
              80, 3, 90, [&t, money$] { return money$(t.gstCharges); }, Font{"Arial", 11, true}, Align::Right)
          .text(w - 330, 3, "Current Period Total ( including GST )", kLabelBold)
          .computed(
              w - 100, 3, 100, [&t, money$] { return money$(t.currOs); }, Font{"Arial", 11, true},
              Align::Right);
    }
    std::string dashes(30, '-');
    b.text(0, 26, dashes + "  Please Remit with your payment  " + dashes, kDetail, w, Align::Centre);
    b.computed(
        10, 44, 220, [&s] { return s.branch.coyName; }, kLabel);
    // Three lines at 56, 68 and 80 points, below the firm name at 44.
    for (int i = 0; i < 3; ++i)
      b.computed(
          10, 56 + 12 * i, 220, [&s, i] { return s.branch.remit[static_cast<std::size_t>(i)]; }, kLabel);
    // The middle block starts at 38 percent of the width, so it shifts with the orientation. Its
    // values stand 70 points right of the labels.
    const double mx = w * 0.38;
    b.text(mx, 44, "Account:", kLabel)
        .computed(
            mx + 70, 44, 100, [&s] { return s.clientCode; }, kLabel);
    b.text(mx, 56, landscape_ && kind_ != LayoutKind::Yrb ? "Invoice No:" : "Invoice No.", kLabel)
        .computed(
            mx + 70, 56, 100, [&s] { return format(static_cast<long long>(s.statementNo), "@n_10"); },
            kLabelBold);
    b.text(mx, 68, "Period Ending:", kLabel)
        .computed(
            mx + 70, 68, 100, [&s] { return formatDate(s.periodEnd, "@d6-"); }, kLabel);
    // The captions are 140 points wide and end at w-110, which leaves 10 points before the amounts
    // starting at w-100.
    const double ax = w - 250;
    b.text(ax, 44, "Current Period", kLabel, 140, Align::Right)
        .computed(
            w - 100, 44, 100, [&t, money$] { return money$(t.currOs); }, kLabelBold, Align::Right);
    // Overdue and total outstanding are blank when zero, while the current period above prints its
    // zero.
    b.computed(
         ax, 68, 140, [&s] { return s.overdueLit; }, kLabel, Align::Right)
        .computed(
            w - 100, 68, 100, [&t, money$] { return t.overdue.isZero() ? std::string() : money$(t.overdue); },
            kLabel, Align::Right);
    b.computed(
         ax, 80, 140, [&s] { return s.totalOsLit; }, kLabel, Align::Right)
        .computed(
            w - 100, 80, 100, [&t, money$] { return t.totalOs.isZero() ? std::string() : money$(t.totalOs); },
            kLabelBold, Align::Right);
    l_.add(b);
  }

  LayoutKind kind_;
  // Held by reference and handed on to the getters, so the layout stays tied to this one state
  // object.
  const InvoiceState& s_;
  bool landscape_ = false;
  report::ReportLayout l_;
  Geometry g_{};
  // Filled by columns() and read by the heading, job and leg bands, and for the text position of
  // the general bands.
  std::vector<Column> cols_;
};

}  // namespace

report::ReportLayout invoiceLayout(LayoutKind kind, const InvoiceState& state) {
  // The builder ends with this statement, but the returned layout keeps references into state.
  // Keep that object alive, at the same address, for as long as the layout is used.
  return Builder(kind, state).build();
}

const char* layoutProcedureName(LayoutKind kind) {
  // There is no default case, so a compiler that checks enum switches can point out a kind added
  // without a name. The return after the switch covers a value outside the enum and gives the
  // portrait name.
  switch (kind) {
    case LayoutKind::Landscape:
      return "PrintClientInvoiceLandscape";
    case LayoutKind::LandscapeFuel:
      return "PrintClientInvoiceLandscape_Fuel";
    case LayoutKind::Portrait:
      return "PrintClientInvoicePortrait";
    case LayoutKind::Yrb:
      return "PrintClientInvoice_YRB";
    case LayoutKind::Kdw:
      return "PrintClientInvoice_KDW";
  }
  return "PrintClientInvoicePortrait";
}

}  // namespace vok::invoicing
