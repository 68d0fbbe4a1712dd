#include "accounts/invoicing/invoice_layouts.h"

#include <functional>
#include <vector>

#include "platform/base/picture.h"

namespace vok::invoicing {

using report::Align;
using report::Band;
using report::Font;

namespace {

constexpr double kLine = 12;  // one counted detail line
const Font kDetail{"Arial", 8};
const Font kDetailBold{"Arial", 8, true};
const Font kLabel{"Arial", 10};
const Font kLabelBold{"Arial", 10, true};
constexpr std::uint32_t kGrey = 0xD8D8D8;

using Getter = std::function<std::string()>;

std::string amount(const Decimal& d) { return format(d.rescaled(2), "@n-12.2"); }
std::string amountOrBlank(const Decimal& d) { return d.isZero() ? std::string() : amount(d); }
std::string whole(long n) { return n == 0 ? std::string() : format(static_cast<long long>(n), "@n_6"); }
std::string dec(const Decimal& d, const char* picture) {
  return d.isZero() ? std::string() : format(d, picture);
}

struct Column {
  double x, w;
  const char* head1;
  const char* head2;
  Getter value;
  Align align = Align::Left;
};

struct Geometry {
  double width;        // detail area
  double chargeX = 0;  // the three amount columns of the other bands
  double gstX = 0;
  double totalX = 0;
  double amountW = 52;
};

class Builder {
 public:
  Builder(LayoutKind kind, const InvoiceState& s) : kind_(kind), s_(s) {
    landscape_ = isLandscape(kind);
    l_.landscape = landscape_;
    l_.marginLeft = l_.marginRight = 30;
    g_.width = l_.pageWidth() - 60;
  }

  report::ReportLayout build() {
    columns();
    if (!landscape_) g_.amountW = 46;
    g_.totalX = g_.width - g_.amountW;
    g_.gstX = g_.totalX - 48;
    g_.chargeX = g_.gstX - g_.amountW - 4;
    header();
    transportHead();
    jobLine();
    legLine();
    simpleBands();
    amountBands();
    remittance();
    return std::move(l_);
  }

 private:
  const InvoiceLine& line() const { return s_.line; }

  void columns() {
    const InvoiceState& s = s_;
    auto date = [&s] { return formatDate(s.line.date, "@d5-"); };
    auto jobNo = [&s] { return format(static_cast<long long>(s.line.jobNo), "@n_8"); };
    auto text = [&s](const std::string InvoiceLine::*m, std::size_t n) {
      return [&s, m, n] { return std::string(s.line.*m).substr(0, n); };
    };
    auto items = [&s] { return whole(s.line.items); };
    auto weight = [&s] { return dec(s.line.weight, "@n_7.1"); };
    auto cubic = [&s] { return dec(s.line.cubic, "@n_7.3"); };
    auto time = [&s](Time InvoiceLine::*m) { return [&s, m] { return formatTime(s.line.*m, "@t1"); }; };
    auto money = [&s](Decimal InvoiceLine::*m) { return [&s, m] { return amount(s.line.*m); }; };
    const Align R = Align::Right;
    switch (kind_) {
      case LayoutKind::Landscape:
      case LayoutKind::LandscapeFuel: {
        const bool fuel = kind_ == LayoutKind::LandscapeFuel;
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
                 {552, 28, "Hire", "Time", time(&InvoiceLine::hire)}};
        if (fuel) {
          cols_.push_back({582, 48, "Job", "Charge", money(&InvoiceLine::charge), R});
          cols_.push_back({632, 34, "Fuel", "Chg.", [&s] { return amount(s.line.fuel); }, R});
          cols_.push_back({668, 30, "Toll", "Chg.", [&s] { return amount(s.line.toll); }, R});
          cols_.push_back({700, 30, "GST", "", money(&InvoiceLine::gst), R});
          cols_.push_back({732, 50, "Total", "", money(&InvoiceLine::total), R});
        } else {
          cols_.push_back({594, 56, "Charge", "ex GST", money(&InvoiceLine::charge), R});
          cols_.push_back({652, 48, "GST", "", money(&InvoiceLine::gst), R});
          cols_.push_back({700, 56, "Total Amt.", "", money(&InvoiceLine::total), R});
        }
        break;
      }
      case LayoutKind::Portrait:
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
      case LayoutKind::Kdw:
        cols_ = {{0, 36, "Date", "", date},
                 {37, 34, "Job No.", "", jobNo, R},
                 {76, 140, "Customer", "", text(&InvoiceLine::to, 30)},
                 {218, 90, "Reference", "", text(&InvoiceLine::reference, 20)},
                 {310, 46, "Serv.", "", text(&InvoiceLine::service, 10)},
                 {358, 36, "Fuel", "Amt.", [&s] { return amount(s.line.fuel); }, R}};
        break;
      case LayoutKind::Yrb:
        cols_ = {{0, 40, "Date", "", date},
                 {42, 36, "Job No.", "", jobNo, R},
                 {82, 150, "Pickup", "", text(&InvoiceLine::from, 50)},
                 {234, 150, "Delivery", "", text(&InvoiceLine::to, 50)},
                 {386, 88, "Reference", "", text(&InvoiceLine::reference, 20)},
                 {476, 40, "Serv.", "", text(&InvoiceLine::service, 10)},
                 {518, 26, "Items", "", items, R},
                 {546, 36, "Weight", "", weight, R},
                 {584, 36, "Cubic", "", cubic, R},
                 {622, 34, "Fuel", "Chg.", [&s] { return amount(s.line.fuel); }, R}};
        break;
    }
  }

  void header() {
    const InvoiceState& s = s_;
    Band& h = l_.header;
    const double w = g_.width;
    auto v = [&s](const std::string InvoiceState::*m) { return [&s, m] { return s.*m; }; };
    if (kind_ == LayoutKind::Yrb) {
      h.text(0, 0, "YRB", Font{"Times New Roman", 28, true});
      h.computed(
          80, 4, 300, [&s] { return s.branch.coyName; }, Font{"Times New Roman", 16, false, true});
    } else {
      h.computed(
          0, 0, w * 0.6, [&s] { return s.branch.coyName; }, Font{"Arial", 14, true, true});
      h.computed(0, 18, w * 0.6, v(&InvoiceState::abnLine), Font{"Arial", landscape_ ? 14.0 : 12.0, true});
    }
    for (int i = 0; i < 4; ++i)
      h.computed(
          0, 36 + 10 * i, w * 0.6, [&s, i] { return s.branch.invMsg[static_cast<std::size_t>(i)]; }, kDetail);
    const double rx = w - 200;
    h.computed(rx, 0, 200, v(&InvoiceState::title), Font{"Arial", landscape_ ? 18.0 : 14.0, true},
               Align::Right);
    h.computed(rx, 24, 110, v(&InvoiceState::dueDatePrompt), kLabel)
        .computed(
            rx + 110, 24, 90, [&s] { return formatDate(s.dueDate, "@d6-"); }, kLabel, Align::Right);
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
    b.height = 2 * kLine + 2;
    b.box(0, 0, g_.width, 2 * kLine, kGrey);
    for (const Column& c : cols_) {
      b.text(c.x, 1, c.head1, kDetailBold, c.w, c.align);
      if (*c.head2) b.text(c.x, kLine, c.head2, kDetailBold, c.w, c.align);
    }
    if (kind_ == LayoutKind::Portrait || kind_ == LayoutKind::Kdw || kind_ == LayoutKind::Yrb) {
      const bool exFuel = kind_ != LayoutKind::Portrait;
      b.text(g_.chargeX, 1, "Charge", kDetailBold, g_.amountW, Align::Right)
          .text(g_.chargeX, kLine, exFuel ? "ex Fuel" : "ex GST", kDetailBold, g_.amountW, Align::Right)
          .text(g_.gstX, 1, "GST", kDetailBold, 44, Align::Right)
          .text(g_.totalX, 1, "Total", kDetailBold, g_.amountW, Align::Right)
          .text(g_.totalX, kLine, "Amount", kDetailBold, g_.amountW, Align::Right);
    }
    l_.add(b);
  }

  // The portrait-style layouts keep the three amounts at the right edge.
  void amountColumns(Band& b) {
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
    for (const Column& c : cols_) b.computed(c.x, 0, c.w, c.value, kDetail, c.align);
    if (kind_ == LayoutKind::Portrait || kind_ == LayoutKind::Kdw || kind_ == LayoutKind::Yrb)
      amountColumns(b);
    l_.add(b);
  }

  void legLine() {
    Band b;
    b.name = "INVFOJ";
    b.height = kLine;
    for (const Column& c : cols_) {
      const std::string head = c.head1;
      if (head == "Pickup")
        b.computed(
            c.x, 0, c.w, [this] { return line().text; }, kDetail, Align::Right);
      if (head == "Delivery" || head == "Customer" || head == "Serv." || head == "Items" ||
          head == "Weight" || head == "Cubic" || head == "Wait" || head == "Hire" ||
          (head == "Time" && kind_ == LayoutKind::Portrait))
        b.computed(c.x, 0, c.w, c.value, kDetail, c.align);
    }
    l_.add(b);
  }

  void simpleBands() {
    const InvoiceState& s = s_;
    const double textX = cols_.size() > 2 ? cols_[2].x : 80;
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
    cont.newPageAfter = true;
    cont.box(0, 2, g_.width, kLine + 4);
    cont.text(0, 4, "This invoice continues on next page ...", kDetailBold, g_.width, Align::Centre);
    l_.add(cont);
    l_.add(Band::blankLine(kLine));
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
    const bool portrait = kind_ == LayoutKind::Portrait || kind_ == LayoutKind::Kdw;
    if (!portrait) {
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
    tjc.line(g_.chargeX - 90, 2, g_.width, 2);
    tjc.text(g_.chargeX - 90, kLine * 0.5, "Total Job Charges", kDetailBold);
    if (kind_ == LayoutKind::Kdw)
      tjc.computed(
          g_.chargeX - 40, kLine * 0.5, 36, [&s] { return amount(s.line.fuel); }, kDetailBold, Align::Right);
    amountColumnsAt(tjc, kLine * 0.5);
    tjc.line(g_.chargeX - 90, kLine * 2, g_.width, kLine * 2);
    l_.add(tjc);
  }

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
    auto money$ = [](const Decimal& d) { return format(d.rescaled(2), "@n$-15.2"); };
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
      b.text(4, 4, "PERIOD TOTALS:", kDetailBold)
          .text(100, 4, "GST Credit Adjustments:", kDetailBold)
          .computed(
              200, 4, 50, [&t] { return amount(t.gstCredits); }, kDetailBold, Align::Right)
          .text(300, 4, "Job Chg:", kDetailBold)
          .computed(
              340, 4, 60, [&s] { return amount(s.periodXgst); }, kDetailBold, Align::Right)
          .text(430, 4, "Fuel Chg:", kDetailBold)
          .computed(
              470, 4, 60, [&t] { return amount(t.fuel); }, kDetailBold, Align::Right)
          .text(560, 4, "GST:", kDetailBold)
          .computed(
              585, 4, 60, [&t] { return amount(t.gstCharges); }, kDetailBold, Align::Right)
          .text(660, 4, "Total:", kDetailBold)
          .computed(
              690, 4, 70, [&t] { return amount(t.currOs); }, kDetailBold, Align::Right);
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
    for (int i = 0; i < 3; ++i)
      b.computed(
          10, 56 + 12 * i, 220, [&s, i] { return s.branch.remit[static_cast<std::size_t>(i)]; }, kLabel);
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
    const double ax = w - 250;
    b.text(ax, 44, "Current Period", kLabel, 140, Align::Right)
        .computed(
            w - 100, 44, 100, [&t, money$] { return money$(t.currOs); }, kLabelBold, Align::Right);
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
  const InvoiceState& s_;
  bool landscape_ = false;
  report::ReportLayout l_;
  Geometry g_{};
  std::vector<Column> cols_;
};

}  // namespace

report::ReportLayout invoiceLayout(LayoutKind kind, const InvoiceState& state) {
  return Builder(kind, state).build();
}

const char* layoutProcedureName(LayoutKind kind) {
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
