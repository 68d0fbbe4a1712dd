#include "jobs/despatch/boards/board_actions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "jobs/despatch/boards/allocation_windows.h"
#include "jobs/rules/job_holders.h"
#include "platform/ui/message_window.h"

namespace vok::despatch {

namespace {

using ui::Color;
using ui::rgb;
constexpr Color kWhite = rgb(255, 255, 255);
constexpr Color kRed = rgb(255, 0, 0);
constexpr Color kBlue = rgb(0, 0, 255);
constexpr Color kYellow = rgb(255, 255, 0);
constexpr Color kDarkGreen = rgb(0, 128, 0);

// The first driver line of a job: its driver, none, or a failed read.
struct FirstDriver {
  bool ok = false;
  bool found = false;
  std::string driver;
};

// The first driver who holds the job: a line that holds nothing (handed over from, sent a
// message only) leaves the job unallocated on the board.
FirstDriver firstDriverOf(std::uint32_t jobNo) {
  FirstDriver d;
  const std::optional<std::vector<std::int16_t>> holders =
      jobrules::holdersOf(jobrules::Road::DespatchDesk, jobNo);
  d.ok = holders.has_value();
  d.found = d.ok && !holders->empty();
  if (d.found) d.driver = std::to_string(holders->front());
  return d;
}

}  // namespace

bool allocateListedJob(std::uint32_t jobNo) {
  const FirstDriver line = firstDriverOf(jobNo);
  if (line.found &&
      ui::message("This job is already allocated to driver " + line.driver + ". Add another driver?",
                  "Warning", Icon::Exclamation, Button::Yes | Button::No, Button::No) != Button::Yes)
    return false;
  ALLOCATEJOB(jobNo);
  return true;
}

bool preAllocateListedJob(std::uint32_t jobNo, std::string_view board,
                          const std::function<bool()>& fetchSelected) {
  const FirstDriver line = firstDriverOf(jobNo);
  if (!line.ok) {
    ui::message("SQL error in checking job for existing drivers: " + std::string(board), "Warning");
    return false;
  }
  if (line.found) {
    ui::message("This job is already allocated to driver.", "Warning", Icon::Information);
    return false;
  }
  if (!fetchSelected()) return false;  // the whole job: its mark and places
  PREALLOCATEJOB(jobNo);
  return true;
}

void colourOverdue(ui::ListRow& row, const OverdueMarks& marks) {
  for (ui::ListCell& cell : row.cells) {
    if (marks.delivery) {
      cell.fore = kWhite;
      cell.back = kRed;
    } else if (marks.pickUp) {
      cell.fore = kWhite;
      cell.back = kBlue;
    }
    if (marks.delivery || marks.pickUp) cell.selectedFore = kYellow;
    cell.selectedBack = kDarkGreen;
  }
}

}  // namespace vok::despatch
