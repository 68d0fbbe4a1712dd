// BrowseINVdriver_STD and BrowseINVdriver_ZENTA: the job-driver lines of one driver
// (INV_DRIV) with the columns of their jobs, chosen by pay status, driver, date range or
// job number. Read-only: no job form. The job's columns come from the job row read for
// each line as it loads, so a line whose job is missing still shows, with them empty.
#include "jobs/despatch/morelists/driver_jobs_list.h"

#include <array>
#include <optional>
#include <string>

#include "dictionary/tables/counters.h"
#include "dictionary/tables/drivfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_driv.h"
#include "dictionary/tables/inv_misc.h"
#include "dictionary/tables/service.h"
#include "jobs/booking/windows/job_status_column.h"
#include "jobs/despatch/joblists/job_list_common.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/table/open_relations.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/request.h"

using namespace vok;
using namespace vok::ui;

namespace {

enum class Edition { Standard, Site };

// A job column of the list: where the job's value goes and how it looks.
enum class JobField { JobDate, Client, Reference, ConNote, XrefJob, Service, Items, Weight, Cubic, From, To };
struct JobColumn {
  // Position in the list's columns, counted from 0. It is noted when the column is added, so
  // inserting another column earlier in the set-up code needs no renumbering.
  int column;
  JobField field;
  std::string picture;
};

// Text fields lose their padding before the picture is applied. A blank job record goes through
// the same formatting, so the caller needs no separate path for a missing job.
std::string jobCell(const dict::INV_Record& job, const JobColumn& c) {
  switch (c.field) {
    case JobField::JobDate:
      return formatDate(job.JOB_DATE, c.picture);
    case JobField::Client:
      return format(job.CLIENT_CODE.clip(), c.picture);
    case JobField::Reference:
      return format(job.REFERENCE.clip(), c.picture);
    case JobField::ConNote:
      return format(job.CON_NOTE.clip(), c.picture);
    case JobField::XrefJob:
      return format(job.XREF_JOB_NO.clip(), c.picture);
    case JobField::Service:
      return format(job.SERVICE.clip(), c.picture);
    case JobField::Items:
      return format(job.ITEMS, c.picture);
    case JobField::Weight:
      return format(job.WEIGHT.value(), c.picture);
    case JobField::Cubic:
      return format(job.CUBIC.value(), c.picture);
    case JobField::From:
      return format(job.FR_LOC.clip(), c.picture);
    case JobField::To:
      return format(job.TO_LOC.clip(), c.picture);
  }
  // Reached only by a value outside the enumeration. With no default branch above, a compiler can
  // warn when a new `JobField` has no case.
  return {};
}

// The job of a driver line, read without disturbing the thread's INV buffer; found is
// false when the job no longer exists.
bool readDriverListJob(std::uint32_t jobNo, dict::INV_Record& job) {
  // The fetch takes its key from the shared INV buffer and delivers the row there, so the buffer
  // is saved, cleared, given the key, read, copied out and put back. Restoring must come last:
  // done earlier, it would overwrite the row just read.
  const dict::INV_Record saved = INV;
  INV = {};
  INV.JOB_NO = jobNo;
  const bool found = ACCESS_INV.tryFetch(dict::INV_Record::JOB_NO_KEY) == 0;
  // On failure the caller gets a blank record and not the buffer, which would still carry the job
  // number set as the key.
  job = found ? INV : dict::INV_Record{};
  INV = saved;
  return found;
}

// Lists job-driver lines, not jobs: a job with two drivers has two lines, and each is chosen by
// its own driver and pay status. The driver code passed in matters only for the opening;
// afterwards the entry fields decide.
class DriverJobsList : public ListWindow {
 public:
  DriverJobsList(std::string procedure, Window& w, SqlList& rows, Control& list, std::string driverCode)
      : ListWindow(std::move(procedure), w, RELATE_INV_DRIV, rows, list),
        rows_(rows),
        argument_(std::move(driverCode)) {
    openTables(tables());
  }

  despatch::DriverJobsSelection sel;

 protected:
  int init() override {
    // The condition is set before the base class's `init`, so the list opens on the caller's
    // driver.
    const auto initial = despatch::initialDriverJobsWhere(argument_, sel);
    rows_.setWhere(initial);
    const int level = ListWindow::init();
    return level;
  }

  int takeAccepted(Control& c) override {
    if (c.name == "GetRecords") {
      // Stops here when an entry cannot be taken over, leaving the present rows and condition in
      // force.
      if (!takeEntries()) return Level::Notify;
      // Only `sel` goes in, not `argument_`, so the operator can move on to another driver without
      // leaving the window.
      const auto where = despatch::driverJobsWhere(sel);
      rows_.setWhere(where);
      rows_.loadEnd(false);  // from the first row
    } else if (c.name == "ClearSelection") {
      // Resets the fields to their defaults, the driver included, and does not go back to the
      // driver the window was opened for. The rows stay until the next "Get Records".
      window().forgetRefused();
      sel = {};
    } else {
      return ListWindow::takeAccepted(c);
    }
    window().display();
    return Level::Benign;
  }

 private:
  // Made at each call: the relation objects are the opening thread's own.
  static std::array<table::RelationAccess*, 4> tables() {
    return {&RELATE_INV, &RELATE_INV_MISC, &RELATE_DRIVFILE, &RELATE_COUNTERS};
  }

  SqlList& rows_;
  std::string argument_;
};

void browseDriverJobs(Edition edition, std::string_view driverCode) {
  const bool standard = edition == Edition::Standard;
  Window w(standard ? "Driver Jobs" : "Driver Jobs (ZENTA)", {0, 0, 600, 300});
  Control& status = ui::CriteriaFields(w).entry(ui::Criterion::dropList(
      "StatusPrompt", "Select Jobs in", "SEL_STATUS", Binding(), {"Not Paid", "Paid", "All"}));
  Control& driver = ui::CriteriaFields(w).entry({"DriverPrompt", "Driver", "SEL_DRIVER", Binding(), "@n_5B"});
  Control& from = ui::CriteriaFields(w).entry({"FromPrompt", "From Date", "FR_DATE", Binding(), "@d6"});
  Control& to = ui::CriteriaFields(w).entry({"ToPrompt", "To Date", "TO_DATE", Binding(), "@d6"});
  Control& jobNo = ui::CriteriaFields(w).entry({"JobPrompt", "Job#", "SEL_JOB_NO", Binding(), "@n_10B"});
  declareSelectionBar(w);
  Control& list = w.list("List");
  auto [locator, clear] = despatch::declareJobLocator(w);
  Control& close = w.button("Close", "&Close");

  SqlList rows(w, list, ACCESS_INV_DRIV, "INVD");
  // Position of the column added last: after the fifth column it gives 4. It has to be asked for
  // right after the add, before another column follows.
  auto lastColumn = [&rows] { return static_cast<int>(rows.model().columns.size()) - 1; };
  using R = dict::INV_DRIV_Record;
  // For columns whose value comes with the line itself. `fetched` is what `addSelectField`
  // returned for the field; the return value is the column's position on screen, a different
  // number once computed columns stand in between.
  auto lineColumn = [&](const char* header, int fetched, const char* picture, char align = 'L') {
    rows.addColumn(header, fetched, picture, 0, align);
    return lastColumn();
  };
  std::vector<JobColumn> jobColumns;
  // For columns taken from the job. The column is added without a source and entered in
  // `jobColumns`, from which the row handler below fills it.
  auto jobColumn = [&](const char* header, JobField field, const char* picture, char align = 'L') {
    rows.addComputedColumn(header, 0, align);
    jobColumns.push_back({lastColumn(), field, picture});
  };
  // Filled in only for the standard edition. Without a signatures position the row handler makes
  // no document lookup.
  despatch::JobComputedColumns flags;

  lineColumn("Driver", rows.addSelectField(&R::DRIVER_CODE, R::DRIVER_KEY), "@n_5", 'R');
  lineColumn("S", rows.addSelectField(&R::STATUS), "@s1", 'C');
  // Works on the last column, so it must directly follow the line that adds the status.
  booking::explainDriverLineStatus(rows.model().columns.back());
  if (standard) {
    rows.addComputedColumn("S", 0, 'C');
    flags.signatures = lastColumn();
    rows.addComputedColumn("I", 0, 'C');
    flags.images = lastColumn();
    despatch::explainDocumentFlags(rows.model().columns, flags.signatures, flags.images);
  }
  // The date shown is the job's; the list orders and locates by the line's own job
  // date, which the job's driver lines carry with them.
  const int dateColumn = lineColumn("Date", rows.addSelectField(&R::JOB_DATE), "@D5-");
  // Entered among the job columns as well, so the row handler writes the job's date over the
  // line's. If the line says 2 June and the job 3 June, the cell shows 3 June while the row is
  // still ordered under 2 June.
  jobColumns.push_back({dateColumn, JobField::JobDate, "@D5-"});
  jobColumn("Client Code", JobField::Client, "@s10");
  jobColumn("Reference", JobField::Reference, "@s10");
  if (standard) {
    jobColumn("Con.Note", JobField::ConNote, "@s8");
    jobColumn("Serv.", JobField::Service, "@s6");
  } else {
    jobColumn("XREF Job", JobField::XrefJob, "@s10");
    jobColumn("Serv.", JobField::Service, "@s10");
  }
  jobColumn("Items", JobField::Items, "@n4B", 'R');
  jobColumn("Weight", JobField::Weight, "@n8.1B", 'R');
  jobColumn("Cubic", JobField::Cubic, "@n_7.3B", 'R');
  jobColumn("From", JobField::From, "@s30");
  jobColumn("To", JobField::To, "@s30");
  lineColumn("Job No.", rows.addSelectField(&R::JOB_NO, R::JOB_NO_KEY), "@n_10", 'R');
  lineColumn("CC", rows.addSelectField(&R::CASH_CODE_FLAG), "@n3", 'R');
  lineColumn("Driver Pay", rows.addSelectField(&R::JOB_PAY), "@n-10.2", 'R');
  lineColumn("Pay Override", rows.addSelectField(&R::PAY_OVERRIDE), "@n-10.2", 'R');

  // The handler copies `jobColumns` and `flags` at this point, so all columns must have been added
  // before it; a job column added later would never be filled. It runs for each row loaded and
  // reads that row's job, which adds one job lookup per line.
  rows.onRow = [jobColumns, flags](ListRow& row, const void* record) {
    // The cast holds because the list is built over INV_DRIV, so the untyped record handed in is a
    // driver line.
    const auto jobNo = static_cast<const dict::INV_DRIV_Record*>(record)->JOB_NO;
    auto cell = [&row](int column) -> std::string& {
      return row.cells[static_cast<std::size_t>(column)].text;
    };
    dict::INV_Record job;
    // The result can be ignored: for a missing job `job` comes back blank, and the loop then
    // overwrites the cells from that.
    readDriverListJob(jobNo, job);
    for (const JobColumn& c : jobColumns) cell(c.column) = jobCell(job, c);
    if (flags.signatures >= 0) {
      const despatch::JobDocumentFlags documents = despatch::jobDocumentFlags(jobNo);
      cell(flags.signatures) = documents.signatures;
      cell(flags.images) = documents.images;
    }
  };
  // `dateColumn` is a fetched column, which is what lets the database order by it; the purely
  // computed job columns have no field behind them in this query.
  rows.setSort(dateColumn);
  rows.setLocator(locator, &clear);

  DriverJobsList browse(standard ? "BrowseINVdriver_STD" : "BrowseINVdriver_ZENTA", w, rows, list,
                        std::string(driverCode));
  // The fields were declared before the object holding the selection existed, so they are joined
  // to it here, ahead of `run()`.
  status.binding = Binding::local(browse.sel.status);
  driver.binding = Binding::local(browse.sel.driver);
  from.binding = Binding::local(browse.sel.from);
  to.binding = Binding::local(browse.sel.to);
  jobNo.binding = Binding::local(browse.sel.jobNo);
  // Close is the only button handed over and no form is set, which is what keeps the list
  // read-only.
  browse.setButtons({.close = &close});
  browse.run();
}

}  // namespace

void BrowseINVdriver_STD(std::string_view driverCode) { browseDriverJobs(Edition::Standard, driverCode); }
void BrowseINVdriver_ZENTA(std::string_view driverCode) { browseDriverJobs(Edition::Site, driverCode); }
// A start without a driver sends a blank code down the same path. It is not clipped on the way, so
// `initialDriverJobsWhere` receives the blanks as they are.
void BrowseINVdriver_STD() { BrowseINVdriver_STD("    "); }
void BrowseINVdriver_ZENTA() { BrowseINVdriver_ZENTA("    "); }
