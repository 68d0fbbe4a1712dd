/*
 * Supplies the parts the unallocated boards are assembled from: helpers that append columns to the
 * job list, and a window base that acts on the allocation buttons. The two meet in the INV buffer
 * and the list: a button acts on the job number in INV.JOB_NO, and a successful action re-reads
 * the list through reload(). The column number returned when the overdue columns are added is what
 * showOverdue later needs to fill them.
 */
#include "jobs/despatch/boards/unallocated_board.h"

#include "dictionary/tables/inv.h"
#include "jobs/booking/windows/job_status_column.h"
#include "jobs/despatch/boards/allocation_windows.h"
#include "jobs/despatch/boards/board_actions.h"
#include "jobs/despatch/joblists/job_list_common.h"

namespace vok::despatch {

using namespace vok::ui;

void declarePreAllocationButtons(Window& w, AllocationButtons& buttons) {
  buttons.preAllocate = &w.button("PreAllocate", "&Pre-Allocate Job");
  buttons.allocatePreAllocated = &w.button("AllocatePreAllocated", "Allocate Pre-Allocated");
  buttons.allocatePreAllocated->tip =
      "Allows you to allocate the Pre-Allocated jobs\nfor any driver that has pre-allocated jobs.\nThis only "
      "works "
      "for cars with MDT.";
}

void addChannelAndDateColumns(SqlList& rows) {
  addJobColumn(rows, "Ch", &dict::INV_Record::CHANNEL_NUM, "@n1", 15, 'C');
  addJobColumn(rows, "B", &dict::INV_Record::BOOKED_VIA, "@s1", 10, 'C');
  // The explanation goes to whichever column was added last, so this call has to follow its own
  // addJobColumn directly.
  booking::explainBookedVia(rows.model().columns.back());
  addJobColumn(rows, "D", &dict::INV_Record::EXT_DOCS, "@s1", 10, 'C');
  booking::explainExternalDocuments(rows.model().columns.back());
  addJobColumn(rows, "Date", &dict::INV_Record::JOB_DATE, "@d5-", 35, 'R');
}

void addLoadColumns(SqlList& rows) {
  addJobColumn(rows, "Items", &dict::INV_Record::ITEMS, "@n4b", 22, 'R');
  addJobColumn(rows, "Weight", &dict::INV_Record::WEIGHT, "@n8.1b", 31, 'R');
  addJobColumn(rows, "Cubic", &dict::INV_Record::CUBIC, "@n7.3b", 28, 'R');
}

void addClientAndClassColumns(SqlList& rows) {
  addJobColumn(rows, "Client Code", &dict::INV_Record::CLIENT_CODE, "@s10", 47);
  addJobColumn(rows, "PreA", &dict::INV_Record::PRE_ALLOCATED_DRIVER, "@n5b", 22, 'R');
  addJobColumn(rows, "Classification", &dict::INV_Record::JOB_CLASS, "@s12", 48);
  addJobColumn(rows, "Reference", &dict::INV_Record::REFERENCE, "@s20", 50);
}

int addCreatedAndOverdueColumns(SqlList& rows) {
  addJobColumn(rows, "Job No.", &dict::INV_Record::JOB_NO, "@n13", 43);
  addJobColumn(rows, "Created Date", &dict::INV_Record::DATE_CREATED, "@d6", 47, 'R');
  addJobColumn(rows, "and Time", &dict::INV_Record::TIME_CREATED, "@t4", 37, 'R');
  // "PH" has to be added immediately before "DH", because only the "DH" position is returned and
  // showOverdue finds "PH" one cell to its left.
  addComputedJobColumn(rows, "PH", 16);
  return addComputedJobColumn(rows, "DH", 16);
}

// The column number counts cells from zero: with deliveryColumn 20, the pick-up mark goes into
// cells[20 - 1] = cells[19] and the delivery mark into cells[20]. It must therefore be at least 1.
void showOverdue(ListRow& row, int deliveryColumn, const OverdueMarks& marks) {
  row.cells[static_cast<std::size_t>(deliveryColumn - 1)].text = marks.pickUp ? "1" : "0";
  row.cells[static_cast<std::size_t>(deliveryColumn)].text = marks.delivery ? "1" : "0";
  colourOverdue(row, marks);
}

// The button pointers are copied here, so all three must be set before construction; takeAccepted
// dereferences them without a null test.
UnallocatedBoard::UnallocatedBoard(std::string procedure, Window& w, SqlList& rows, Control& list,
                                   AllocationButtons buttons, std::string preAllocationBoard, int watchLimit)
    : ListWindow(std::move(procedure), w, RELATE_INV, rows, list),
      rows_(rows),
      buttons_(buttons),
      preAllocationBoard_(std::move(preAllocationBoard)),
      watch_(watchLimit) {}

int UnallocatedBoard::takeAccepted(Control& c) {
  if (c.id == buttons_.allocate->id) {
    if (rows_.hasSelection() && allocateListedJob(INV.JOB_NO)) reload();
  } else if (c.id == buttons_.preAllocate->id) {
    // Without a selected row nothing happens. The callback lets the pre-allocation fetch the
    // selected row again, and the list is re-read only when it reports success.
    if (rows_.hasSelection() &&
        preAllocateListedJob(INV.JOB_NO, preAllocationBoard_, [this] { return rows_.fetchSelected(); }))
      reload();
  } else if (c.id == buttons_.allocatePreAllocated->id) {
    // This works on drivers' pre-allocated jobs, not the selected row, so it needs no selection,
    // and the list is re-read whatever came of it.
    AllocatePreAllocated();
    reload();
  } else {
    return ListWindow::takeAccepted(c);
  }
  window().display();
  return Level::Benign;
}

void UnallocatedBoard::reload() {
  // The job number is held across the load and put back, so it survives whatever the load leaves
  // in the buffer. Only JOB_NO is restored, not the other INV fields.
  const auto jobNo = INV.JOB_NO;
  rows_.load();
  INV.JOB_NO = jobNo;
}

}  // namespace vok::despatch
