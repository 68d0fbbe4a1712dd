// The multi-column price list's window ("Print Price List"), bands and exports.
#include <chrono>
#include <optional>

#include "accounts/analysis/analysis_support.h"
#include "accounts/analysis/price_list_multi.h"
#include "accounts/reports/report_support.h"
#include "dictionary/library/glo.h"
#include "dictionary/reads/control.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/locfile.h"
#include "dictionary/tables/service.h"
#include "platform/base/text_util.h"
#include "platform/report/file_name_parts.h"
#include "platform/table/levels.h"
#include "platform/table/row_read.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/request.h"
#include "services/reporting/report_run.h"
#include "services/settings/company_row.h"
#include "services/windows/selection_windows.h"

namespace vok::accounts {

using report::Align;
using report::Band;
using ui::Binding;

namespace {

// Runs the price list from its window to paper, PDF and export file. The accepted callback checks
// the typed codes against their tables and builds file names; body copies the tick boxes into the
// selection, writes the export's headings and starts a PriceListPricer; step is then called again
// and again, each time pricing a few towns, printing them and adding them to the export. The
// export, the pricer and the count live outside the callbacks because they must last from body
// through all the steps. The export is finished in step, once no town is left.
constexpr const char* kPriceListMultiProcedure = "PrintPriceListMultiColumn";
const report::Font kPriceListMultiSmall{"Arial", 7};
const report::Font kPriceListMultiSmallBold{"Arial", 7, true};

// An unpriced column prints as a blank instead of 0.00.
std::string priceText(const Decimal& d) { return d.isZero() ? std::string() : d.rescaled(2).toString(); }

// The look-up of a code typed on the window: kept when found, else the selection opens
// with it; false when the operator cancelled it.
bool lookUp(std::string& code, const std::function<bool(const std::string&)>& found,
            const std::function<void(const std::string&)>& select,
            const std::function<std::string()>& chosen) {
  // The trimmed text is used for the search, but a code that is found stays in the field as typed.
  // An empty field passes without a search, so a code can be cleared.
  const std::string typed = clip(code);
  if (typed.empty() || found(typed)) return true;
  select(typed);
  // Tells how the selection window ended; chosen() may read the table's buffer only after a
  // completed choice.
  if (GLOBALRESPONSE != ui::response::Completed) return false;
  code = chosen();
  return true;
}

}  // namespace

void PrintPriceListMultiColumn() {
  PriceListSelection sel;
  ExportChoice exportChoice;
  PriceLine shown;
  Date reportDate = Date::today();
  (void)readCompanyRow();
  report::ReportOutput output = report::ReportOutput::previewThenPrint();
  const std::string folder = useReportFolder("Price List Folder", output);

  report::ReportLayout layout;
  layout.landscape = true;
  // The width between the margins, less 100 for the town, is split into eighteen equal steps: one
  // for the kilometres and seventeen for prices. With a width of 820 a step is 40, the first price
  // column starts at 140 and the last one at 780, ending exactly at 820.
  const double width = layout.pageWidth() - layout.marginLeft - layout.marginRight;
  const double first = 100, step = (width - first) / (kPrintedPriceColumns + 1);
  auto colX = [&](int c) { return first + step * (c + 1); };
  Band& h = layout.header;
  h.computed(
      0, 0, 120, [&] { return longDate(reportDate); }, kBody);
  h.value(150, 0, width - 300, Binding::field(&dict::CONTROL_Record::COY_NAME), "", kHeading, Align::Centre);
  h.text(width - 80, 0, "Page:", kBody).pageNumber(width - 50, 0, 50, kBody, Align::Right);
  h.text(0, 22, "From:", kBold)
      .computed(
          40, 22, 200, [&] { return clip(sel.fromTown); }, kBody);
  h.text(300, 22, "For:", kBold)
      .computed(
          330, 22, 300, [&] { return clip(sel.rateMessage); }, kBody);
  h.line(0, 40, width, 40);
  h.text(first, 56, "Klm", kPriceListMultiSmallBold, step, Align::Right);
  for (int c = 0; c < kPrintedPriceColumns; ++c) {
    // Computed because the services and weights are typed after the layout is built; c is captured
    // by value so that each heading keeps its own column.
    h.computed(
        colX(c), 46, step, [&sel, c] { return clip(sel.services[static_cast<std::size_t>(c)]).substr(0, 7); },
        kPriceListMultiSmallBold, Align::Right);
    h.computed(
        colX(c), 56, step, [&sel, c] { return weightHeading(sel.weights[static_cast<std::size_t>(c)]); },
        kPriceListMultiSmallBold, Align::Right);
  }
  h.line(0, 68, width, 68);
  h.height = 72;
  Band d;
  d.name = "DETAILLINE";
  d.height = 10;
  d.computed(
      0, 0, first, [&] { return shown.town; }, kPriceListMultiSmall);
  // Zero kilometres print as a blank, which is also what the column shows when Print Kilometres is
  // off.
  d.computed(
      first, 0, step, [&] { return shown.km ? std::to_string(shown.km) : std::string(); },
      kPriceListMultiSmall, Align::Right);
  for (int c = 0; c < kPrintedPriceColumns; ++c)
    d.computed(
        colX(c), 0, step, [&shown, c] { return priceText(shown.prices[static_cast<std::size_t>(c)]); },
        kPriceListMultiSmall, Align::Right);
  layout.add(d);
  layout.add(Band::underline(0, width - 4, 8)).name = "UNDERLINE";
  Band m;
  m.name = "PRINTMSG";
  m.height = 72;
  m.line(0, 4, width, 4);
  for (int i = 0; i < 5; ++i)
    m.computed(
        0, 10 + 12 * i, width, [&sel, i] { return clip(sel.messages[static_cast<std::size_t>(i)]); }, kBody);
  layout.add(m);

  report::ReportRun run(kPriceListMultiProcedure, layout, report::ReportRun::Variant::PausedPdfCapable);
  run.output = output;
  run.title = "Price List";
  ui::Window& w = run.window();
  w.title = "Print Price List";
  ui::Control& clientEntry = ui::CriteriaFields(w).entry(
      {"ClientPrompt", "Client Code", "FOR_CLIENT", Binding::local(sel.client, 10), "@s10"});
  ui::Control& townEntry = ui::CriteriaFields(w).entry(
      {"TownPrompt", "From (Town/City)", "LOC_NAME", Binding::local(sel.fromTown, 30), "@s30"});
  ui::CriteriaFields(w).entries(
      {{"RadiusPrompt", "Select Towns within a radius of (Klm)", "MIN_KM", Binding::local(sel.minKm), "@n4b"},
       {"AndPrompt", "and", "MAX_KM", Binding::local(sel.maxKm), "@n4b"},
       {"RegionPrompt", "Select Towns in region", "SEL_REGION", Binding::local(sel.region, 5), "@s5"},
       {"RateMsgPrompt", "Printed For", "RATE_MSG", Binding::local(sel.rateMessage, 60), "@s60"}});
  const ui::Control& columns = w.group("ColumnGroup", "For Services && at Weights");
  for (int c = 0; c < kPriceColumns; ++c) {
    // Field names count from 1 and the arrays from 0. The accepted callback reads the number back
    // out of the name SERV_CODE_ plus n, so the two must stay in step.
    const std::string n = std::to_string(c + 1);
    // A numbered line: its number the prompt, the service code and its weight side by side.
    ui::CriteriaFields line(w);
    ui::Control& code = line.entry({"Line" + n, n + ".", "SERV_CODE_" + n,
                                    Binding::local(sel.services[static_cast<std::size_t>(c)], 10), "@s10"});
    line.promptOf(code).parent = columns.id;
    code.parent = columns.id;
    code.tip = "Service Code";
    ui::Control& weight =
        w.entry("SERV_WEIGHT_" + n, Binding::local(sel.weights[static_cast<std::size_t>(c)]), "@n5b");
    weight.parent = columns.id;
    weight.beside = true;
    weight.tip = "Kgs";
  }
  ui::Control& type = w.option("RATE_TYPE", "Type", Binding::local(sel.rateType, 1));
  w.radio(type, "TYPE_L", "Local", "L");
  w.radio(type, "TYPE_N", "National", "N");
  w.radio(type, "TYPE_I", "International", "I");
  const ui::Control& messages = w.group("MessageGroup", "Message to print at end of price list");
  for (int i = 0; i < 5; ++i) {
    ui::Control& line = w.entry("MSG" + std::to_string(i + 1),
                                Binding::local(sel.messages[static_cast<std::size_t>(i)], 80), "@s80");
    line.parent = messages.id;
    line.tip = "Message at the end of the price list, line " + std::to_string(i + 1);
  }
  // The tick boxes are bound to these bytes, while the selection holds bools; body copies them
  // across before the pricer starts.
  std::uint8_t withGst = 0, withFuel = 0, shortList = 0, printKm = 0;
  w.check("WITH_GST", "Print With GST included", Binding::local(withGst), "1", "0");
  w.check("WITH_FUEL", "Print with Fuel Surcharge included", Binding::local(withFuel), "1", "0");
  w.check("SHORT_LIST", "Print only Towns/Suburbs on short list", Binding::local(shortList), "1", "0");
  w.check("PRINT_KLM", "Print Kilometres", Binding::local(printKm), "1", "0");
  report::declareOutputChoices(w, run.output);
  declareExportChoice(w, exportChoice);
  exportChoice.allowed = mayExport(kPriceListMultiProcedure);  // the client's prices leave the system
  if (!exportChoice.allowed) lockExportChoice(w);
  // The client code and town are typed text, so both are passed through safeFileNamePart before
  // they become part of a file name.
  auto stem = [&] {
    return "PriceList_" + report::safeFileNamePart(clip(sel.client)) + "_" +
           report::safeFileNamePart(clip(sel.fromTown));
  };

  run.accepted = [&](report::ReportRun&, ui::Control& c) {
    bool ok = true;
    if (c.id == clientEntry.id) {
      ok = lookUp(
          sel.client,
          [](const std::string& t) {
            // The buffer is emptied and the key set before the fetch by CODE_KEY, which leaves the
            // client's row in CUSTFILE when it is found.
            CUSTFILE = {};
            CUSTFILE.CLIENT_CODE = t;
            return ACCESS_CUSTFILE.tryFetch(CUSTFILE.CODE_KEY) == Level::Benign;
          },
          [](const std::string& t) { SELECTCUSTFILE_SQL(t); }, [] { return CUSTFILE.CLIENT_CODE.clip(); });
    } else if (c.id == townEntry.id) {
      ok = lookUp(
          sel.fromTown,
          [](const std::string& t) { return table::rowExists(ACCESS_LOCFILE, LOCFILE.LOC_KEY, {t}).found; },
          [](const std::string& t) { SELECTLOCFILE_SQL(t); }, [] { return LOCFILE.LOC.clip(); });
    } else if (c.name.rfind("SERV_CODE_", 0) == 0) {
      // Columns 13 to 17 are taken as typed.
      const int n = std::stoi(c.name.substr(10));
      // The number is what follows the ten characters of SERV_CODE_, so SERV_CODE_12 gives 12 and
      // checks services[11].
      if (n < 13 || n > 17)
        ok = lookUp(
            sel.services[static_cast<std::size_t>(n - 1)],
            [](const std::string& t) {
              return table::rowExists(ACCESS_SERVICE, SERVICE.BY_SERVICE, {t}).found;
            },
            [](const std::string& t) { SELECTSERVICE_SQL(t); }, [] { return SERVICE.SERVICE.clip(); });
    } else if (c.name == "CREATE_PDF") {
      run.output.fileName = run.output.createPdf ? folder + "/" + stem() + ".pdf" : std::string();
    } else if (c.name == "XLS_OR_CSV" || c.name == "XLS" || c.name == "CSV") {
      if (exportChoice.type.empty()) {
        if (!clip(exportChoice.name).empty())
          ui::message("Select export file type or clear the file name field.", "Information");
      } else {
        exportChoice.name = folder + "/" + stem() + (exportChoice.type == "XLS" ? ".xlsx" : ".CSV");
      }
    }
    // After a cancelled selection the cursor goes back to the field whose code was not found.
    if (!ok) w.focus = c.id;
    w.display();
  };
  run.prepare = [&](report::ReportRun& r) {
    r.window().updateAll();
    if (run.output.preview) run.output.print = 1;
  };
  AnalysisExport out;
  std::optional<PriceListPricer> pricer;
  long count = 0;
  run.body = [&](report::ReportRun&) {
    // Must be done before pricer->start(), which reads shortList, and before any pricing, which
    // reads the other three.
    sel.withGst = withGst != 0;
    sel.withFuel = withFuel != 0;
    sel.shortList = shortList != 0;
    sel.printKm = printKm != 0;
    // The headings of both exports, then a line per town.
    std::vector<std::string> codes, weights;
    for (int c = 0; c < kPriceColumns; ++c) {
      codes.push_back(clip(sel.services[static_cast<std::size_t>(c)]));
      weights.push_back(clip(weightHeading(sel.weights[static_cast<std::size_t>(c)])));
    }
    // The heading rows are written only when an export was opened: the origin, an empty row, the
    // service codes, and last the weights beside the titles of the town and kilometre columns.
    if (openExport(out, exportChoice, folder, {}, "")) {
      std::vector<ExportCell> line1{ExportCell::bare("Prices From:"), ExportCell::of(clip(sel.fromTown))};
      std::vector<ExportCell> line3{ExportCell::empty(), ExportCell::empty()},
          line4{ExportCell::bare("To Suburb").strong(), ExportCell::bare("Klm").strong()};
      // All twenty columns go to the export, so its rows are wider than the seventeen columns on
      // paper.
      for (int c = 0; c < kPriceColumns; ++c) {
        line3.push_back(ExportCell::of(codes[static_cast<std::size_t>(c)]).strong());
        line4.push_back(ExportCell::of(weights[static_cast<std::size_t>(c)]).strong());
      }
      out.line(line1);
      out.line({ExportCell::empty(), ExportCell::empty()});
      out.line(line3);
      out.line(line4);
    }
    // Built here and not earlier so that each run of body begins with a new pricer; it keeps a
    // reference to sel, which outlives it in this function.
    pricer.emplace(sel);
    (void)pricer->start();  // a refused select was told; no town is listed
  };
  // The towns are priced a few at a time, so the progress shows and Cancel ends the run.
  run.step = [&](report::ReportRun& r) {
    // Well within a tick, so the operator's events are taken between two steps.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    PriceLine line;
    bool listed = false;
    // The time is tested between towns, not within one, so a step may run past the limit by the
    // time one town takes. Returning true asks for another step, and false ends the report.
    while (std::chrono::steady_clock::now() < until) {
      if (!pricer->next(line, listed)) {
        // next() returns false both at the end of the towns and on a refused price; only the
        // refusal text tells the two apart.
        if (!pricer->refusal().empty()) {
          // A list with a cell that cannot be priced is no price list: it ends as a Cancel
          // ends it (no output, no export), and the operator is told why.
          ui::message(pricer->refusal(), "Job Charge", Icon::Exclamation);
          r.process()->closeWindow(ui::response::Cancelled);
          return true;  // the window is closing; a finished step would complete the run
        }
        r.engine().print("UNDERLINE");
        // The first message line decides for the whole block: if it is blank, the other four are
        // not printed either.
        if (!clip(sel.messages[0]).empty()) r.engine().print("PRINTMSG");
        finishExport(out);
        return false;
      }
      // Counts the towns priced, including those left out for want of a price, so progress moves
      // on even where nothing is listed.
      r.showCount(++count, line.town);
      if (!listed) continue;
      // The detail band reads shown, as line exists only within this step.
      shown = line;
      r.engine().print("DETAILLINE");
      std::vector<ExportCell> cells{ExportCell::of(line.town),
                                    ExportCell::number(Decimal(line.km), 0, std::to_string(line.km))};
      // A zero price becomes an empty cell and is not skipped, so that later prices stay under
      // their own headings.
      for (const Decimal& p : line.prices)
        cells.push_back(p.isZero() ? ExportCell::empty() : ExportCell::plain(p, 2));
      out.line(cells);
    }
    return true;
  };
  run.run();
}

}  // namespace vok::accounts
