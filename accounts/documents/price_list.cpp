// The client price lists: what one client pays from one town to every town of a kind,
// priced by the job pricing on a job that is never stored.
#include <memory>

#include "accounts/documents/documents.h"
#include "dictionary/library/glo.h"
#include "dictionary/reads/custfile.h"
#include "dictionary/reads/service.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/locfile.h"
#include "dictionary/tables/service.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/table/levels.h"
#include "services/pricing/pricing.h"
#include "services/pricing/sql_rows.h"
#include "services/reporting/report_run.h"
#include "services/settings/company_row.h"

namespace vok::documents {

using report::Align;
using report::Band;
using report::Font;

namespace {

// Prices an unsaved job from one town to each town of a selection and prints the results, either
// three towns to a line or one town with up to six service prices. The work runs through global
// records: prepare loads the client, town and service, and price overwrites INV for each
// calculation and reads the answer back from it. priceTowns gathers finished rows before any
// printing begins. The print functions then fill the heading and point the detail band at one row
// after another, so the row vector must stay unchanged during the run.
const Font kPriceListBody{"Arial", 8};
const Font kPriceListBold{"Arial", 8, true};
constexpr std::size_t kPageEntries = 162;  // 54 lines of three towns
constexpr std::size_t kColumns = 3;

// The limit counts bytes, and a text already short enough comes back unchanged.
std::string clipPriceText(std::string t, std::size_t n) {
  if (t.size() > n) t.resize(n);
  return t;
}
// A zero price or distance prints as an empty cell, so a town without a result for one service
// does not show 0.00.
std::string blankOr(const Decimal& d) { return d.isZero() ? std::string() : format(d, "@n9.2"); }
std::string blankOr(std::int16_t km) { return km == 0 ? std::string() : std::to_string(km); }

// The job every town is priced on: the client's, from the chosen town, today.
dict::INV_Record primedJob(const PriceListRequest& r, const std::string& fromTown) {
  // Fields not set below keep their value-initialised state, so nothing left in the global INV
  // gets into the job. The service and weight are only starting values, since price() replaces
  // both on each call.
  dict::INV_Record job{};
  job.JOB_DATE = Date::today();
  job.JOB_NO = 0;
  job.CLIENT_CODE = r.client;
  job.SERVICE = r.services[0];
  job.FR_LOC = fromTown;
  job.WEIGHT = r.weights[0];
  job.ITEMS = 1;
  return job;
}

// Prices the job to `town` for one service; the charge, with GST when asked, and the km.
std::pair<Decimal, std::int16_t> price(const PriceListRequest& r, const dict::INV_Record& primed,
                                       const std::string& town, const std::string& service,
                                       std::int16_t weight) {
  // Each calculation starts from a fresh copy, because the pricing leaves its results in the
  // global INV and a charge or distance from the town before must not carry over.
  INV = primed;
  INV.TO_LOC = town;
  INV.SERVICE = service;
  INV.WEIGHT = weight;
  INV.QUOTED_JOB.clear();
  INV.MANUALLY_COSTED.clear();
  // A job percentage of 0.01 or less exempts the job from fuel surcharge: the list
  // without fuel is priced as such a job, the client's own row untouched.
  if (!r.withFuel) INV.FUEL_SURCHARGE_PER = Decimal::fromUnits(1, 2);
  // The cost and charge passed in are those of the primed job, which sets neither. The result is
  // not returned but read from INV afterwards: INV_CHG, GST_AMT and KM.
  services::CALCULATECLIENTCHARGE(0, INV.INV_COST.value().toDouble(), INV.INV_CHG.value().toDouble());
  // A charge of 50.00 with 5.00 GST gives 55.00 when GST is wanted, else 50.00.
  Decimal p = INV.INV_CHG.value();
  if (r.withGst) p += INV.GST_AMT.value();
  return {p, INV.KM};
}

std::string townSelect(const PriceListRequest& r) {
  // Any type other than 'N' and 'I' is handled as local. A negative grid number passes the
  // national test, provided the state is not 'I', but not the local one.
  std::string sql = r.rateType == 'N'   ? "SELECT * FROM locfile WHERE STATE <> 'I' AND GRID_NO <> 0"
                    : r.rateType == 'I' ? "SELECT * FROM locfile WHERE STATE = 'I'"
                                        : "SELECT * FROM locfile WHERE GRID_NO >= 1";
  // Each of the three selects already has a WHERE clause, so this condition can simply be
  // appended.
  if (r.shortListOnly) sql += " AND SHORT_LIST = 'Y'";
  return sql + " ORDER BY LOC";
}

// The heading both lists share: date, company, page, from-town, GST and fuel, for whom.
struct Heading {
  std::string fromTown, serviceLine, gstLine, printedFor;
  Date today = Date::today();

  // Its bands read this object: a copy would leave them reading the original.
  Heading() = default;
  Heading(const Heading&) = delete;
  Heading& operator=(const Heading&) = delete;

  // The bands capture `this` and read the strings only when printed. The heading may thus be
  // declared first and filled later, as both print functions do, but it must outlive the run.
  void declare(Band& h) const {
    h.computed(
        0, 0, 120, [this] { return formatDate(today, "@d8"); }, kPriceListBody);
    h.computed(
        130, 0, 263, [] { return clipPriceText(CONTROL.COY_NAME.clip(), 35); }, Font{"Arial", 12, true},
        Align::Centre);
    h.text(440, 0, "Page:", kPriceListBody).pageNumber(470, 0, 53, kPriceListBody, Align::Right);
    h.text(0, 20, "From:", kPriceListBold)
        .computed(
            40, 20, 200, [this] { return fromTown; }, kPriceListBold);
    h.computed(
        250, 20, 273, [this] { return serviceLine; }, kPriceListBold);
    h.computed(
        0, 34, 523, [this] { return gstLine; }, kPriceListBody);
    h.text(0, 48, "For:", kPriceListBold)
        .computed(
            40, 48, 400, [this] { return printedFor; }, kPriceListBold);
    h.text(0, 62, "Contract Details", kPriceListBold);
  }
};

// Reads the fuel flag from the global CUSTFILE, so the client's row has to be loaded first. With
// the flag at "N" the line says nothing of fuel, whatever the request asked for.
std::string gstAndFuelLine(const PriceListRequest& r) {
  if (CUSTFILE.FUEL_SURCHARGE_FLAG == "N")
    return r.withGst ? "Prices are inclusive of GST" : "Prices are exclusive of GST";
  if (r.withGst)
    return r.withFuel ? "Prices are inclusive of GST and Fuel Surcharge"
                      : "Prices are inclusive of GST but exclusive of any Fuel Surcharge";
  return r.withFuel ? "Prices are exclusive of GST but are inclusive of Fuel Surcharge"
                    : "Prices are exclusive of GST and exclusive of Fuel Surcharge";
}

// Reads the client, the from-town and the service; fills the heading.
std::string prepare(const PriceListRequest& r, Heading& h) {
  (void)readCompanyRow();  // none: the cleared record prints blank
  // Cleared before reading, so that the name and fuel flag of an earlier client cannot appear when
  // this code is not found.
  CUSTFILE = dict::CUSTFILE_Record{};
  (void)vok::dict::readRow(CUSTFILE, r.client);
  std::string fromTown;
  // The town is taken as the table spells it rather than as typed. If no row is found the name
  // stays empty, and the jobs are priced from an empty town.
  if (services::readFirst(ACCESS_LOCFILE, "SELECT * FROM locfile WHERE LOC = ?", {r.fromTown}))
    fromTown = LOCFILE.LOC.clip();
  h.fromTown = fromTown;
  // The client's own name stands in when no "printed for" text was given.
  h.printedFor = clip(r.printedFor).empty() ? CUSTFILE.NAME.clip() : clip(r.printedFor);
  h.gstLine = gstAndFuelLine(r);
  SERVICE = dict::SERVICE_Record{};
  if (vok::dict::readRow(SERVICE, r.services[0]).found) h.serviceLine = "Service: " + SERVICE.DESCR.clip();
  return fromTown;
}

void addMessages(report::ReportLayout& l, const PriceListRequest& r) {
  Band msg;
  msg.name = "PRINTMSG";
  msg.height = 80;
  // The five lines stand at 14, 26, 38, 50 and 62, inside the band's height of 80. The text is
  // fixed when the layout is built, not when the band is printed.
  for (int i = 0; i < 5; ++i) msg.text(0, 14 + 12.0 * i, r.messages[i], kPriceListBody);
  l.add(msg);
}

}  // namespace

std::vector<TownPrice> priceTowns(const PriceListRequest& r, bool plus) {
  std::vector<TownPrice> kept;
  // Only the side effects of prepare and the town it returns are needed here; the printed heading
  // is filled later by the caller.
  Heading unused;
  const std::string fromTown = prepare(r, unused);
  const dict::INV_Record primed = primedJob(r, fromTown);
  std::vector<std::string> towns;
  // Only the names are kept, so the pricing loop does not depend on what LOCFILE holds by then.
  for (const auto& loc : services::readAll(ACCESS_LOCFILE, LOCFILE, townSelect(r), {}))
    towns.push_back(loc.LOC.clip());
  for (const auto& town : towns) {
    TownPrice t;
    // The name is shortened for the column only; the pricing below is given the full one.
    t.town = clipPriceText(town, 20);
    auto [p, km] = price(r, primed, town, r.services[0], r.weights[0]);
    t.prices[0] = p;
    // The distance comes from the first service's calculation, and those of the other services are
    // dropped.
    if (r.printKm) t.km = km;
    if (plus) {
      // Slot 0 is already priced. A blank service is skipped and its price stays at the default,
      // while a named one is priced at the weight of the same index.
      for (std::size_t i = 1; i < 6; ++i)
        if (!clip(r.services[i]).empty())
          t.prices[i] = price(r, primed, town, r.services[i], r.weights[i]).first;
      // One non-zero price is enough to keep the town: 0, 0, 42.50, 0, 0, 0 is listed with five
      // empty cells.
      bool any = false;
      for (const auto& q : t.prices) any = any || !q.isZero();
      if (any) kept.push_back(t);
      continue;
    }
    // With prices wanted, a town priced at zero is left out even if its distance is known. Without
    // them the price is blanked and the distance decides: a town at 0.00 and 35 km is dropped in
    // the first case and kept in the second.
    if (r.printPrice) {
      if (!t.prices[0].isZero()) kept.push_back(t);
    } else {
      t.prices[0] = Decimal();
      if (!r.printKm || t.km != 0) kept.push_back(t);
    }
  }
  return kept;
}

bool PrintPriceList(const PriceListRequest& r) {
  struct Doc {
    Heading heading;
    std::array<const TownPrice*, kColumns> line{};
    report::ReportLayout layout;
  };
  auto d = std::make_unique<Doc>();
  Band& h = d->layout.header;
  h.height = 92;
  d->heading.declare(h);
  for (std::size_t c = 0; c < kColumns; ++c) {
    // The columns start at 0, 175 and 350, and the last price ends at 350 + 126 + 44 = 520, just
    // inside the 523 of the rule. The detail band uses the same offsets.
    const double x = 175.0 * c;
    h.text(x + 100, 78, "Klm", kPriceListBold, 24, Align::Right)
        .text(x + 126, 78, "Price", kPriceListBold, 44, Align::Right);
  }
  h.line(0, 90, 523, 90);
  Band det;
  det.name = "DETAILLINE";
  det.height = 11.5;
  for (std::size_t c = 0; c < kColumns; ++c) {
    const double x = 175.0 * c;
    Doc* doc = d.get();
    det.computed(
           x, 0, 98, [doc, c] { return doc->line[c] ? doc->line[c]->town : std::string(); }, kPriceListBody)
        .computed(
            x + 100, 0, 24, [doc, c] { return doc->line[c] ? blankOr(doc->line[c]->km) : std::string(); },
            kPriceListBody, Align::Right)
        .computed(
            x + 126, 0, 44,
            [doc, c] { return doc->line[c] ? blankOr(doc->line[c]->prices[0]) : std::string(); },
            kPriceListBody, Align::Right);
  }
  d->layout.add(det);
  Band more;
  more.name = "CONTINUEDET";
  more.text(0, 0, "continues next page ...", kPriceListBody);
  more.newPageAfter = true;
  d->layout.add(more);
  addMessages(d->layout, r);

  // The towns are priced before the heading is filled, since priceTowns runs prepare on a heading
  // of its own. The bands declared above read their text only at run.run(), so filling it now is
  // early enough.
  std::vector<TownPrice> towns = priceTowns(r, false);
  prepare(r, d->heading);  // the heading's buffers as the pricing left them
  report::ReportRun run("PrintPriceList", d->layout, report::ReportRun::Variant::PdfCapable);
  run.output = r.output;
  run.title = "Price List";
  run.openPdfAfter = true;
  run.body = [&](report::ReportRun& rr) {
    // A page of up to 162 towns, down the first column, then the second, then the third.
    for (std::size_t start = 0; start < towns.size(); start += kPageEntries) {
      const std::size_t n = std::min(kPageEntries, towns.size() - start);
      // Rounds up, so a short last page is spread evenly: 8 towns make 3 rows, the first taking
      // entries 0, 3 and 6, the last 2, 5 and an empty cell. A full page of 162 makes 54.
      const std::size_t rows = (n + kColumns - 1) / kColumns;
      for (std::size_t i = 0; i < rows; ++i) {
        for (std::size_t c = 0; c < kColumns; ++c) {
          const std::size_t at = c * rows + i;
          d->line[c] = at < n ? &towns[start + at] : nullptr;
        }
        rr.engine().print("DETAILLINE");
      }
      rr.showCount(static_cast<long>(start + n));
      // Printed only when towns remain, because this band also forces the new page. With 200 towns
      // it appears once, after the first 162, and the other 38 follow in 13 rows.
      if (start + n < towns.size()) rr.engine().print("CONTINUEDET");
    }
    // The first message line decides whether the whole band is printed.
    if (!clip(r.messages[0]).empty()) rr.engine().print("PRINTMSG");
  };
  run.run();
  return run.pdfWritten();
}

bool PrintPriceListPlus(const PriceListRequest& r) {
  struct Doc {
    Heading heading;
    // Stays null until the body sets it. The detail band follows it without a test, so it may be
    // printed only after a town has been assigned.
    const TownPrice* line = nullptr;
    std::array<std::string, 6> codes, weightLabels;
    report::ReportLayout layout;
  };
  auto d = std::make_unique<Doc>();
  for (std::size_t i = 0; i < 6; ++i) {
    // Shortened to fit the column head; the pricing uses the full code from the request.
    d->codes[i] = clipPriceText(clip(r.services[i]), 6);
    // A weight label for the first service, and for the others that name a service.
    if (r.weights[i] != 0 && (i == 0 || !clip(r.services[i]).empty()))
      d->weightLabels[i] = format(static_cast<long long>(r.weights[i]), "@n4") + "Kg";
  }
  Band& h = d->layout.header;
  h.height = 104;
  d->heading.declare(h);
  // Six columns of 58 from 170 put the last at 460, ending at 514 with its gap of 4, within the
  // 523 of the rule.
  constexpr double kTown = 0, kKm = 130, kFirst = 170, kWidth = 58;
  h.text(kKm, 86, "Klm", kPriceListBold, 30, Align::Right);
  Doc* doc = d.get();
  for (std::size_t i = 0; i < 6; ++i) {
    const double x = kFirst + kWidth * i;
    h.computed(
         x, 76, kWidth - 4, [doc, i] { return doc->codes[i]; }, kPriceListBold, Align::Right)
        .computed(
            x, 88, kWidth - 4, [doc, i] { return doc->weightLabels[i]; }, kPriceListBody, Align::Right);
  }
  h.line(0, 101, 523, 101);
  Band det;
  det.name = "DETAILLINE";
  det.height = 11.5;
  det.computed(
         kTown, 0, 128, [doc] { return doc->line->town; }, kPriceListBody)
      .computed(
          kKm, 0, 30, [doc] { return blankOr(doc->line->km); }, kPriceListBody, Align::Right);
  for (std::size_t i = 0; i < 6; ++i)
    det.computed(
        kFirst + kWidth * i, 0, kWidth - 4, [doc, i] { return blankOr(doc->line->prices[i]); },
        kPriceListBody, Align::Right);
  d->layout.add(det);
  addMessages(d->layout, r);

  std::vector<TownPrice> towns = priceTowns(r, true);
  prepare(r, d->heading);
  // Has to follow prepare, which writes the first service's description into this line.
  d->heading.serviceLine.clear();  // the services head their own columns
  report::ReportRun run("PrintPriceListPlus", d->layout, report::ReportRun::Variant::PdfCapable);
  run.output = r.output;
  run.title = "Price List";
  run.openPdfAfter = true;
  run.body = [&](report::ReportRun& rr) {
    for (const auto& t : towns) {
      d->line = &t;
      rr.engine().print("DETAILLINE");
    }
    if (!clip(r.messages[0]).empty()) rr.engine().print("PRINTMSG");
  };
  run.run();
  return run.pdfWritten();
}

}  // namespace vok::documents
