// "Print Driver Run Sheets and Delivery Notes": every truck's run sheet and delivery
// notes for a driver range, a date range and a job type, once every shipment detail line
// of those jobs has its truck.
#include <string>
#include <tuple>
#include <vector>

#include "accounts/reports/report_support.h"
#include "accounts/site_documents/site_documents.h"
#include "dictionary/library/glo.h"
#include "dictionary/reads/inv_detail.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/thread_context.h"
#include "services/reporting/report_selection.h"

namespace vok::site {

using ui::Binding;

namespace {

// The jobs of the ranges with a shipment detail line not on a truck, one warning each.
int jobsWithoutTruck(int fromDriver, int toDriver, Date fromDate, Date toDate) {
  db::Statement st;
  // Both ranges include their ends. DISTINCT lists a job once even when several drivers or trucks
  // share it, so it is warned about and counted once.
  const std::string sql =
      "SELECT DISTINCT JOB_NO FROM inv_driv WHERE DRIVER_CODE >= ? AND DRIVER_CODE <= ? AND JOB_DATE >= ? "
      "AND "
      "JOB_DATE <= ? ORDER BY JOB_NO";
  if (!st.run(sql, {fromDriver, toDriver, fromDate.toSql(), toDate.toSql()})) {
    ui::message("SQL Syntax Error: " + db::plainReason(st.error()), "SQL Sytax Error");
    return 0;
  }
  // The job numbers are gathered first, so the result is read to its end before the loop below
  // starts queries of its own.
  std::vector<long long> jobs;
  while (st.fetch()) jobs.push_back(db::integerOf(st, "JOB_NO").value_or(0));
  int missing = 0;
  for (long long job : jobs) {
    using R = dict::INV_DETAIL_Record;
    // One detail line with a blank truck is enough. All lines of the job are looked at, whichever
    // driver or date brought the job into the list.
    if (table::Rows<R>()
            .where(table::eq(&R::JOB_NO, static_cast<std::uint32_t>(job)) &&
                   table::eq(&R::TRUCK_REG, std::string_view()))
            .exists()
            .found) {
      ++missing;
      ui::message(
          "Job Number: " + std::to_string(job) + " has Shipment Detail lines not assigned to a Truck Reg.",
          "Warning", Icon::Exclamation);
    }
  }
  // Counts jobs, not lines: a job with three unassigned lines adds 1.
  return missing;
}

}  // namespace

// Opens the selection window and does the printing in sel.print: it completes the ranges, stops if
// a job still lacks a truck, lists the driver, truck and date combinations, and prints the run
// sheet and delivery notes for each in turn.
void PrintDriverRunDocsSel_ZENTA() {
  ui::Window w("Print Driver Run Sheets and Delivery Notes", {0, 0, 300, 220});
  std::int16_t fromDriver = 0, toDriver = 0;
  Date fromDate, toDate;
  std::string jobType = "ALL", waitMsg;
  std::uint8_t printRs = 1, printDn = 1, preview = 0;
  ui::Control& first = ui::CriteriaFields(w).group(
      "DriverGroup", "Driver Range",
      {{"FromDriverPrompt", "From", "FR_DRIVER", Binding::local(fromDriver), "@n_5b"},
       {"ToDriverPrompt", "To", "TO_DRIVER", Binding::local(toDriver), "@n_5b"}});
  ui::CriteriaFields(w).group("DateGroup", "Date Range",
                              {{"FromDatePrompt", "From", "FR_DATE", Binding::local(fromDate), "@d6b"},
                               {"ToDatePrompt", "To", "TO_DATE", Binding::local(toDate), "@d6b"}});
  ui::CriteriaFields(w).entry(ui::Criterion::dropList("JobTypePrompt", "Select Job type", "JOB_TYPE",
                                                      Binding::local(jobType, 3),
                                                      {"ALL", "LCL", "FCL", "LTL", "FTL", "LD", "OTH"}));
  w.prompt("JobTypeHint",
           "To select only Jobs of a particular|change the default value of ALL|to the Job Types you want");
  w.check("PRINT_RS", "Print Run Sheets", Binding::local(printRs), "1", "0");
  w.check("PRINT_DN", "Print Delivery Notes", Binding::local(printDn), "1", "0");
  w.check("PREVIEW", "Preview reports", Binding::local(preview), "1", "0");
  ui::Control& wait = w.displayString("WAIT_MSG", Binding::local(waitMsg), "@s20");
  report::ReportSelection sel("PrintDriverRunDocsSel_ZENTA", w, true);
  w["Print"].text = "OK";
  sel.setFirstField(&first);
  sel.print = [&] {
    // A To driver of 0 means one driver: From 12 with no To covers 12 to 12.
    if (toDriver == 0) toDriver = fromDriver;
    // The From date has to be settled before the To date copies it. With both blank the range is
    // today only; with just From filled it is that single day.
    if (fromDate.empty()) fromDate = Date::today();
    if (toDate.empty()) toDate = fromDate;
    const int missing = jobsWithoutTruck(fromDriver, toDriver, fromDate, toDate);
    // A single job without a truck holds back the whole batch, including the documents of jobs
    // that are complete. The chosen job type plays no part in this check.
    if (missing > 0) {
      ui::message(
          "There are " + std::to_string(missing) + " jobs that require Truck Reg. in Shipment Detail lines.",
          "Warning", Icon::Exclamation);
      return true;
    }
    // Collected in full before printing starts, because the documents run while the loop is under
    // way. Two jobs for the same driver, truck and date make one combination, and so one run
    // sheet.
    std::vector<std::tuple<int, std::string, Date>> combinations;
    {
      db::Statement st;
      const std::string sql =
          "SELECT DISTINCT DRIVER_CODE, TRUCK_REG, JOB_DATE FROM inv_driv WHERE DRIVER_CODE >= ? AND "
          "DRIVER_CODE <= ? "
          "AND JOB_DATE >= ? AND JOB_DATE <= ? ORDER BY DRIVER_CODE, TRUCK_REG, JOB_DATE";
      if (!st.run(sql, {fromDriver, toDriver, fromDate.toSql(), toDate.toSql()}))
        ui::message("SQL Syntax Error: " + db::plainReason(st.error()), "SQL Sytax Error");
      else
        while (st.fetch())
          combinations.emplace_back(static_cast<int>(db::integerOf(st, "DRIVER_CODE").value_or(0)),
                                    clip(db::textOf(st, "TRUCK_REG").value_or("")),
                                    Date::fromSql(db::textOf(st, "JOB_DATE").value_or("")));
    }
    for (const auto& [driver, reg, date] : combinations) {
      // Shows which driver, truck and date is being worked on.
      waitMsg = std::to_string(driver) + "  " + reg + "  " + date.toSql();
      w.display(wait);
      // Reports the change from inside the loop, which does not go back to the window between
      // documents.
      ui::ThreadContext::current().source().windowChanged(w);
      // The run sheet of a combination comes out ahead of its delivery notes, so the papers of one
      // driver, truck and day stay together.
      if (printRs) PrintDriverRunSheet_ZENTA(std::to_string(driver), reg, date.toSql(), jobType);
      if (!printDn) continue;
      // The combination list holds no job numbers, so they are looked up here, again read in full
      // before the first note is printed.
      std::vector<std::uint32_t> jobs;
      db::Statement st;
      if (st.run("SELECT JOB_NO FROM inv_driv WHERE DRIVER_CODE = ? AND TRUCK_REG = ? AND JOB_DATE = ? ORDER "
                 "BY JOB_NO",
                 {driver, reg, date.toSql()}))
        while (st.fetch())
          jobs.push_back(static_cast<std::uint32_t>(db::integerOf(st, "JOB_NO").value_or(0)));
      for (std::uint32_t job : jobs) {
        // A new output for each job, so nothing set during one note carries over to the next. Only
        // print and preview are set; the other choices keep their defaults.
        report::ReportOutput output;
        output.print = 1;
        output.preview = preview;
        // Passing the truck limits the note to this combination's truck, so a job spread over two
        // trucks gets a separate note for each. The job type goes on to readJob, and a job refused
        // there prints no note while the loop carries on.
        PrintDriverDeliveryNote_ZENTA(job, reg, jobType, output);
      }
    }
    return true;
  };
  sel.run();
}

}  // namespace vok::site
