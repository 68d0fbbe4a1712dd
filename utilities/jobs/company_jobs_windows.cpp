/*
 * Asks for a date range, two name texts and a file name, then prints the matching jobs and can
 * write them to a CSV file. PrintJobsToFromCoySel owns the criteria its window's entries are bound
 * to, and completing the window hands them to PrintJobsToFromCoy. There the search runs inside the
 * report body, which copies each job into local strings that the detail band is bound to and
 * prints the band. The CSV file comes last, from the same lines.
 */
#include "utilities/jobs/company_jobs_windows.h"

#include <filesystem>

#include "dictionary/library/glo.h"
#include "dictionary/tables/control.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/report/report_layout.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/request.h"
#include "platform/ui/rights.h"
#include "platform/ui/window_manager.h"
#include "services/reporting/report_run.h"
#include "services/settings/company_row.h"

using namespace vok::ui;
using vok::report::Align;
using vok::report::Band;

namespace vok::utilities {

namespace {

// Thousandths of an inch to points, 72 to the inch: in(1000) is 72 and in(10300) is 741.6.
constexpr double in(double thousandths) { return thousandths * 0.072; }

// A name typed on the window: no ".." anywhere in it.
bool acceptableFileName(const std::string& name) {
  // Whole path components are compared, so "a/../jobs.csv" is refused and "jobs..csv" passes.
  for (const auto& part : std::filesystem::path(name))
    if (part == "..") return false;
  return true;
}

std::string companyName() { return std::string(utf8Cut(companyRow().COY_NAME.clip(), 35)); }

class CompanyJobsSelection : public WindowManager {
 public:
  CompanyJobsSelection(Window& w, CompanyJobSearch& search, std::string& csvFile)
      : WindowManager("PrintJobsToFromCoySel", w), search_(search), csvFile_(csvFile) {}

 protected:
  // The file name is clipped so that an entry of blanks counts as none. The report runs before the
  // window is closed.
  int takeCompleted() override {
    // Preview, then print.
    PrintJobsToFromCoy(search_, clip(csvFile_), report::ReportOutput::previewThenPrint());
    closeWindow(response::Completed);
    return Level::Notify;
  }

 private:
  CompanyJobSearch& search_;
  std::string& csvFile_;
};

}  // namespace

void PrintJobsToFromCoy(const CompanyJobSearch& search, const std::string& csvFile,
                        const report::ReportOutput& output) {
  const std::string title = companyJobsTitle(search);
  const std::string today = formatDate(Date::today(), "@d8");
  const std::string company = companyName();
  // One set of strings serves all rows: the band is bound to them once, and the body refills them
  // before each print.
  std::string jobNo, date, client, service, items, weight, drivers, pickup, delivery;

  report::ReportLayout l;
  Band& h = l.header;
  h.height = in(1150);
  // The header's lambdas and the band's bindings refer to this function's locals, so the layout
  // must not be used after it returns.
  h.computed(0, 0, in(1300), [&] { return today; });
  h.computed(
      in(2500), 0, in(3500), [&] { return company; }, {}, Align::Centre);
  h.text(in(9300), 0, "Page");
  h.pageNumber(in(9700), 0, in(600));
  h.computed(
      0, in(300), in(10300), [&] { return title; }, {}, Align::Centre);
  // These positions repeat those of the detail band below; move a heading and its column together.
  h.text(0, in(800), "Job No.", {}, in(700), Align::Right)
      .text(in(800), in(800), "Date")
      .text(in(1500), in(800), "Client Code")
      .text(in(2400), in(800), "Serv.")
      .text(in(2900), in(800), "Items", {}, in(500), Align::Right)
      .text(in(3500), in(800), "Weight", {}, in(700), Align::Right)
      .text(in(4300), in(800), "Driver(s)")
      .text(in(5200), in(800), "Job Pickup")
      .text(in(7100), in(800), "Delivery to");
  h.line(0, in(1050), in(10300), in(1050));
  Band detail;
  detail.name = "DETAIL";
  detail.height = 12;
  detail.value(0, 0, in(700), Binding::local(jobNo), "", {}, Align::Right)
      .value(in(800), 0, in(700), Binding::local(date), "")
      .value(in(1500), 0, in(900), Binding::local(client), "")
      .value(in(2400), 0, in(500), Binding::local(service), "")
      .value(in(2900), 0, in(500), Binding::local(items), "", {}, Align::Right)
      .value(in(3500), 0, in(700), Binding::local(weight), "", {}, Align::Right)
      .value(in(4300), 0, in(900), Binding::local(drivers), "")
      .value(in(5200), 0, in(1850), Binding::local(pickup), "")
      .value(in(7100), 0, in(3200), Binding::local(delivery), "");
  l.add(detail);
  // The columns reach 10.3 inches, wider than an A4 or Letter page held upright.
  l.landscape = true;

  report::ReportRun report("PrintJobsToFromCoy", l, report::ReportRun::Variant::PdfCapable);
  report.output = output;
  report.title = "Jobs from/to specified company names";
  report.body = [&](report::ReportRun& r) {
    long seen = 0;
    // The count rises for each job looked at, matching or not, so it can end above the number of
    // rows printed.
    const CompanyJobsResult found = findCompanyJobs(search, [&](std::uint32_t) { r.showCount(++seen); });
    for (const CompanyJobLine& line : found.lines) {
      jobNo = std::to_string(line.jobNo);
      date = formatDate(line.date, "@d5-");
      client = line.client;
      // Cuts and blanked zeros here are for the printed columns only; the CSV takes the untouched
      // line, with the full pickup name and 0 for no items.
      service = std::string(utf8Cut(line.service, 6));
      items = line.items == 0 ? std::string() : std::to_string(line.items);
      weight = line.weight.isZero() ? std::string() : clip(left(format(line.weight, "@n-_10.1")));
      drivers = line.drivers;
      pickup = std::string(utf8Cut(line.pickup, 25));
      delivery = line.deliveryColumn();
      r.engine().print("DETAIL");
    }
    // A list cut short by the database is said, and never replaces an older file.
    if (found.failed) {
      // Rows read before the failure are already printed at this point; the return skips just the
      // CSV part.
      message("The jobs could not all be read, so the list is not complete and no CSV file was written.\n" +
                  found.problem,
              "Error", Icon::Exclamation);
      return;
    }
    if (csvFile.empty()) return;
    std::string problem;
    // writeCompanyJobsCsv has no rule of its own about "..", so the name is tested before it is
    // called.
    if (!acceptableFileName(csvFile))
      message("The CSV file name " + csvFile + " is not allowed: it may not name a folder \"..\".", "Warning",
              Icon::Exclamation);
    else if (!writeCompanyJobsCsv(csvFile, found.lines, problem))
      message(problem, "Warning", Icon::Exclamation);
  };
  report.run();
}

void PrintJobsToFromCoySel() {
  CompanyJobSearch search;
  std::string csvFile;  // emptied each time the window opens
  Window w("Jobs from/to specified company names", {0, 0, 300, 190});
  holding(w, w.group("DateRange", "Date range"), [&] {
    ui::CriteriaFields(w).entries({{"FromPrompt", "From", "FROM_DATE", Binding::local(search.from), "@d6"},
                                   {"ToPrompt", "To", "TO_DATE", Binding::local(search.to), "@d6"}});
  });
  w.string("Note1", "Leaving either Pickup or Delivery to Name blank does");
  w.string("Note2", "not test for the value in that field.");
  ui::CriteriaFields(w).entries(
      {{"PickupPrompt", "Pickup from Name", "PICKUP_NAME", Binding::local(search.pickup, 25), "@s25"},
       {"DeliveryPrompt", "Delivery to Name", "DELIVERY_NAME", Binding::local(search.delivery, 25), "@s25"},
       {"CsvPrompt", "CSV File", "MOD:EXPORT_FILE_NAME", Binding::local(csvFile, 255), "@s255"}});
  w.string("Note3", "Enter a file name above if you wish to create a CSV file");
  // The OK button carries the Print caption; completing the form runs takeCompleted, which starts
  // the report.
  const FormButtons buttons = declareFormButtons(w, {.ok = "&Print", .okName = "Print"});
  CompanyJobsSelection window(w, search, csvFile);
  buttons.handTo(window);
  window.protect(rightNameList({"Access"}));
  window.run();
}

}  // namespace vok::utilities
