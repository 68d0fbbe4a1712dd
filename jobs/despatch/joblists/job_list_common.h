#pragma once
// What every job list of the despatch side shares: the list object over INV with the
// sort keys of its columns, the locator (dates typed yyyy-mm-dd), the computed columns
// "Driver(s)", "S" (signatures) and "I" (images) filled for each row as it loads, the
// visibility of the document columns and the look-up of a typed client code. A selected
// quote prints through the job form's quote printer (jobs/booking/windows/quote_printer.h).
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "dictionary/tables/inv.h"
#include "jobs/booking/windows/job_status_column.h"
#include "platform/table/record_member.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/window.h"

namespace vok::despatch {

// The key that orders a job list by the column showing INV field `field` ("JOB_NO"
// sorts by JOB_NO_KEY, "DATE_DELIVERED" by DELIVERED_KEY, ...); empty when the column
// sorts by its own values.
std::string_view jobSortKey(std::string_view field);

// The fetched INV field `member` names, with its sort key when jobSortKey gives one.
template <typename T>
int addJobField(ui::SqlList& rows, T dict::INV_Record::*member) {
  const table::TableMeta& meta = rows.access().meta();
  const int field = table::fieldIndexOf(meta, rows.access().buffer(), member);
  const std::string_view key = jobSortKey(meta.fields[static_cast<std::size_t>(field)].name);
  if (key.empty()) return rows.addSelectField(member);
  return rows.addSelectField(member,
                             table::KeyId{meta.index, static_cast<std::uint16_t>(meta.keyIndex(key))});
}

// The signatures and images columns (numbers in the list; -1 for none) say what they
// show.
void explainDocumentFlags(std::vector<ui::ListColumn>& columns, int signatures, int images);

// A column showing INV field `member` through `picture`, fetched with its sort key.
// Returns the column's number in the list.
template <typename T>
int addJobColumn(ui::SqlList& rows, std::string header, T dict::INV_Record::*member, std::string picture,
                 int width = 0, char align = 'L') {
  const int field = addJobField(rows, member);
  rows.addColumn(std::move(header), field, std::move(picture), width, align);
  if constexpr (std::is_same_v<T, decltype(dict::INV_Record::STATUS)>)
    if (member == &dict::INV_Record::STATUS) booking::explainJobStatus(rows.model().columns.back());
  return static_cast<int>(rows.model().columns.size()) - 1;
}

// The drivers of a job as the "Driver(s)" column shows them: each driver number after
// one blank, in the order the database returns the job's driver lines, cut at 20.
std::string jobDriverList(std::uint32_t jobNo);

// The job's document flags: 'Y' when the job has a signature (images) record in
// INV_MISC, blank otherwise.
struct JobDocumentFlags {
  std::string signatures;
  std::string images;
};
JobDocumentFlags jobDocumentFlags(std::uint32_t jobNo);

// The computed columns of a job list, by list column number (-1: the list has none).
struct JobComputedColumns {
  int drivers = -1;
  int signatures = -1;
  int images = -1;
};
// Declares the computed columns' fills on `rows` (its fetched fields must include
// JOB_NO). Nothing is kept between rows: every row asks the database again.
void fillJobComputedColumns(ui::SqlList& rows, JobComputedColumns columns);

// A computed column (filled by the list's row hook); returns its number in the list.
int addComputedJobColumn(ui::SqlList& rows, std::string header, int width = 0, char align = 'L');

// The columns the main and the client job lists open with, from the status to the POD
// name (the main list adds more after them); the two differ only in these texts.
struct JobListTexts {
  std::string referencePicture;  // "@s20" or "@s10"
  std::string conNoteHeader;     // "Line/CN" or "Con.Note"
  std::string podHeader;         // "POD Name" or "POD NAME"
};
struct JobListColumns {
  JobComputedColumns computed;
  int date = -1;  // the job date column, which the lists sort by
};
// Declares those columns on `rows` and the fills of their computed columns.
JobListColumns addJobListColumns(ui::SqlList& rows, const JobListTexts& texts);

// Without the device system the "S" and "I" columns take no room (they are still filled).
void shapeDocumentColumns(ui::SqlList& rows, JobComputedColumns columns);

// The job lists' search box: "&Search:", its hint and "Clear Locator"; dates are typed
// as yyyy-mm-dd.
ui::LocatorControls declareJobLocator(ui::Window& w);

// A client code typed into a selection: a blank code stands for every client; a code no
// client has opens the client selection, whose choice replaces it. False when the
// selection was cancelled (the code is then left as typed).
bool lookUpClientCode(std::string& code);

}  // namespace vok::despatch
