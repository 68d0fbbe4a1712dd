/*
 * Builds the shared parts of the job lists: their columns, the values no INV field holds, and the
 * check of a typed client code. Columns are declared first, and their numbers are kept in a small
 * struct that the row hook copies. As each row loads, the hook takes the job number from the
 * fetched INV record, queries the driver lines and document records, and writes the results into
 * the numbered cells. A number of -1 means that the list lacks that column, and every step here
 * skips it. The client look-up works apart from this, through the CUSTFILE buffer and the global
 * request and response.
 */
#include "jobs/despatch/joblists/job_list_common.h"

#include <array>
#include <utility>

#include "dictionary/library/glo.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/service.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/ui/request.h"
#include "services/windows/selection_windows.h"

namespace vok::despatch {

namespace {

constexpr std::size_t kDriverListLength = 20;

}  // namespace

// The match is exact, case included. The views returned point at literals and stay valid. The key
// names must exist in INV's table description, because addJobField turns them into an index there.
std::string_view jobSortKey(std::string_view field) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> keys{{
      {"JOB_NO", "JOB_NO_KEY"},
      {"STATUS", "STATUS_KEY"},
      {"DATE_DELIVERED", "DELIVERED_KEY"},
      {"CLIENT_CODE", "CLIENT_KEY"},
      {"SERVICE", "SERVICE_KEY"},
      {"DATE_BILLED", "BILLED_KEY"},
  }};
  for (const auto& [f, key] : keys)
    if (f == field) return key;
  return {};
}

// Columns are appended, so the new one's number is the count less one, and columns added later do
// not shift it.
int addComputedJobColumn(ui::SqlList& rows, std::string header, int width, char align) {
  rows.addComputedColumn(std::move(header), width, align);
  return static_cast<int>(rows.model().columns.size()) - 1;
}

// The order of the calls is the order on screen. On an empty list the status is column 0,
// signatures 1, images 2, the date 3 and the drivers 15.
JobListColumns addJobListColumns(ui::SqlList& rows, const JobListTexts& texts) {
  JobListColumns c;
  addJobColumn(rows, "S", &dict::INV_Record::STATUS, "@s1", 0, 'C');
  c.computed.signatures = addComputedJobColumn(rows, "S", 0, 'C');
  c.computed.images = addComputedJobColumn(rows, "I", 0, 'C');
  c.date = addJobColumn(rows, "Date", &dict::INV_Record::JOB_DATE, "@D5-");
  addJobColumn(rows, "Client Code", &dict::INV_Record::CLIENT_CODE, "@s10");
  addJobColumn(rows, "Reference", &dict::INV_Record::REFERENCE, texts.referencePicture);
  addJobColumn(rows, texts.conNoteHeader, &dict::INV_Record::CON_NOTE, "@s8");
  addJobColumn(rows, "Serv.", &dict::INV_Record::SERVICE, "@s6");
  addJobColumn(rows, "Items", &dict::INV_Record::ITEMS, "@n4B", 0, 'R');
  addJobColumn(rows, "Weight", &dict::INV_Record::WEIGHT, "@n8.1B", 0, 'R');
  addJobColumn(rows, "Cubic", &dict::INV_Record::CUBIC, "@n_7.3B", 0, 'R');
  addJobColumn(rows, "From", &dict::INV_Record::FR_LOC, "@s30");
  addJobColumn(rows, "To", &dict::INV_Record::TO_LOC, "@s30");
  addJobColumn(rows, "Job Chg.", &dict::INV_Record::INV_CHG, "@n9.2", 0, 'R');
  addJobColumn(rows, "GST", &dict::INV_Record::GST_AMT, "@n9.2", 0, 'R');
  c.computed.drivers = addComputedJobColumn(rows, "Driver(s)");
  addJobColumn(rows, "Job No.", &dict::INV_Record::JOB_NO, "@n13", 0, 'R');
  addJobColumn(rows, texts.podHeader, &dict::INV_Record::POD_NAME, "@s20");
  // Comes last because the hook copies the column numbers as they are now; one assigned later
  // would stay -1 for it.
  fillJobComputedColumns(rows, c.computed);
  return c;
}

// A failed query and a job without drivers both give an empty text, so the column cannot tell them
// apart. A null driver code shows as 0.
std::string jobDriverList(std::uint32_t jobNo) {
  db::Statement st;
  std::string text;
  if (!st.run("SELECT DRIVER_CODE FROM inv_driv WHERE JOB_NO = ?", {static_cast<long long>(jobNo)}))
    return text;
  while (st.fetch()) text = clip(text) + " " + std::to_string(db::integerOf(st, "DRIVER_CODE").value_or(0));
  // The blanks count towards the limit: three-digit drivers take four characters each, so five
  // fill the 20 exactly and a sixth is not shown.
  if (text.size() > kDriverListLength) text.resize(kDriverListLength);
  return text;
}

JobDocumentFlags jobDocumentFlags(std::uint32_t jobNo) {
  JobDocumentFlags flags;
  db::Statement st;
  if (!st.run("SELECT RECORD_TYPE FROM inv_misc WHERE JOB_NO = ? AND (RECORD_TYPE = 'SIGNATURES' OR "
              "RECORD_TYPE = 'IMAGES')",
              {static_cast<long long>(jobNo)}))
    return flags;
  while (st.fetch()) {
    // Clipped and upper-cased so that padding or case in the stored type does not matter; a null
    // type becomes blank and sets neither flag.
    const std::string type = upper(clip(db::textOf(st, "RECORD_TYPE").value_or("")));
    if (type == "SIGNATURES") flags.signatures = "Y";
    if (type == "IMAGES") flags.images = "Y";
  }
  return flags;
}

void explainDocumentFlags(std::vector<ui::ListColumn>& columns, int signatures, int images) {
  auto explain = [&columns](int column, const char* tip, const char* meaning) {
    if (column < 0 || column >= static_cast<int>(columns.size())) return;
    columns[static_cast<std::size_t>(column)].tip = tip;
    columns[static_cast<std::size_t>(column)].meanings = {{"Y", meaning}};
  };
  explain(signatures, "Signatures", "The job has POD signatures");
  explain(images, "Images", "The job has images");
}

// The columns must already be on the list, since their tips are set at once. Assigning onRow
// replaces a hook set earlier, so a list needing more work per row has to combine it with this
// one.
void fillJobComputedColumns(ui::SqlList& rows, JobComputedColumns columns) {
  explainDocumentFlags(rows.model().columns, columns.signatures, columns.images);
  rows.onRow = [columns](ui::ListRow& row, const void* record) {
    // The record arrives untyped, so this cast holds only for a list whose rows are read from INV.
    const auto jobNo = static_cast<std::uint32_t>(static_cast<const dict::INV_Record*>(record)->JOB_NO);
    auto cell = [&row](int column) -> std::string* {
      if (column < 0 || column >= static_cast<int>(row.cells.size())) return nullptr;
      return &row.cells[static_cast<std::size_t>(column)].text;
    };
    if (std::string* drivers = cell(columns.drivers)) *drivers = jobDriverList(jobNo);
    // One query answers both flags, and a list with neither column, such as the site lists, is
    // spared it for every row.
    if (columns.signatures >= 0 || columns.images >= 0) {
      const JobDocumentFlags flags = jobDocumentFlags(jobNo);
      if (std::string* s = cell(columns.signatures)) *s = flags.signatures;
      if (std::string* i = cell(columns.images)) *i = flags.images;
    }
  };
}

void shapeDocumentColumns(ui::SqlList& rows, JobComputedColumns columns) {
  if (GLO.MDT_SYSTEM == "Y") return;
  auto& model = rows.model();
  // A renderer sizes a column of width 0 to its contents; one unit leaves it no room.
  for (int c : {columns.signatures, columns.images})
    if (c >= 0 && c < static_cast<int>(model.columns.size()))
      model.columns[static_cast<std::size_t>(c)].width = 1;
}

ui::LocatorControls declareJobLocator(ui::Window& w) { return ui::declareLocator(w, "@D10-"); }

// A code that exists is left as typed, and CUSTFILE then holds that client. A blank code returns
// before CUSTFILE is touched, so the buffer keeps whatever it held.
bool lookUpClientCode(std::string& code) {
  const std::string typed = clip(code);
  if (typed.empty()) return true;
  CUSTFILE = {};
  CUSTFILE.CLIENT_CODE = typed;
  if (ACCESS_CUSTFILE.tryFetch(dict::CUSTFILE_Record::CODE_KEY) == 0) return true;
  // The request must be set before the call, as the selection window is told its task through this
  // global. Its choice comes back in the CUSTFILE buffer.
  GLOBALREQUEST = ui::request::Select;
  SELECTCUSTFILE_SQL(typed);
  if (GLOBALRESPONSE != ui::response::Completed) return false;
  code = CUSTFILE.CLIENT_CODE.clip();
  return true;
}

}  // namespace vok::despatch
