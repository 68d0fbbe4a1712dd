#pragma once
// The frame the standard and the site edition's unallocated boards share: the
// allocation buttons and what they do, the control row they read as they open, the
// device server watch on their timer, and the columns that close each row (the job,
// when it was created, and its overdue marks).
#include <cstdint>
#include <string>

#include "jobs/despatch/boards/board_selection.h"
#include "jobs/despatch/devices/device_server_watch.h"
#include "platform/ui/list_model.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/window.h"

namespace vok::despatch {

struct AllocationButtons {
  ui::Control* allocate = nullptr;
  ui::Control* preAllocate = nullptr;
  ui::Control* allocatePreAllocated = nullptr;
};

// "Pre-Allocate Job" and "Allocate Pre-Allocated" (the board's "Allocate Job" stands
// elsewhere on it).
void declarePreAllocationButtons(ui::Window& w, AllocationButtons& buttons);

// The columns both boards show alike: channel, booked via, documents and the job date;
// items, weight and cubic; client, pre-allocated driver, classification and reference.
void addChannelAndDateColumns(ui::SqlList& rows);
void addLoadColumns(ui::SqlList& rows);
void addClientAndClassColumns(ui::SqlList& rows);

// "Job No.", "Created Date", "and Time" and the computed overdue marks "PH" and "DH";
// returns the "DH" column (the "PH" column stands before it).
int addCreatedAndOverdueColumns(ui::SqlList& rows);

// Puts the marks into the "PH" and "DH" cells and colours an overdue row.
void showOverdue(ui::ListRow& row, int deliveryColumn, const OverdueMarks& marks);

class UnallocatedBoard : public ui::ListWindow {
 protected:
  // `preAllocationBoard` names the board in a pre-allocation's failure message;
  // `watchLimit` is the edition's timer events between two device server checks.
  UnallocatedBoard(std::string procedure, ui::Window& w, ui::SqlList& rows, ui::Control& list,
                   AllocationButtons buttons, std::string preAllocationBoard, int watchLimit);

  // The allocation buttons; anything else goes to the list.
  int takeAccepted(ui::Control& c) override;
  // The device server's heartbeat, after the board's own work on its timer.
  void watchDevices() { watch_.onTimer(); }
  // The list read again after an allocation; the job in the buffer stays selected while
  // it is still listed.
  virtual void reload();

  ui::SqlList& rows_;

 private:
  AllocationButtons buttons_;
  std::string preAllocationBoard_;
  jobs::DeviceServerWatch watch_;
};

}  // namespace vok::despatch
