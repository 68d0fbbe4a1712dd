#pragma once
// What the standard and the site edition's main lists of jobs share: the selection bar
// (status, client, dates, job number, "Get Records" and the clear button), the columns
// that close each row, and the list window that selects, looks the client up, moves a
// job between operations and accounts and prints a quote.
#include <string>
#include <vector>

#include "jobs/despatch/joblists/job_list_selection.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/window.h"

namespace vok::despatch {

struct MainJobsFilters {
  ui::Control* status = nullptr;
  ui::Control* client = nullptr;
  ui::Control* from = nullptr;
  ui::Control* to = nullptr;
  ui::Control* jobNo = nullptr;
};
MainJobsFilters declareMainJobsFilters(ui::Window& w, std::vector<std::string> statuses,
                                       std::string clientPrompt);

// "Del. Date and", "Time", "Created Date", "Time", "Billed Date and", "Invoice No.".
void addDeliveredCreatedBilledColumns(ui::SqlList& rows);

// The buttons that follow the status chosen (null: the list has none).
struct MainJobsButtons {
  ui::Control* move = nullptr;
  ui::Control* quote = nullptr;
};

class MainJobsList : public ui::ListWindow {
 public:
  // The filters are bound to `sel`.
  MainJobsList(std::string procedure, ui::Window& w, ui::SqlList& rows, ui::Control& list,
               const MainJobsFilters& filters, MainJobsButtons buttons);

  MainJobsSelection sel;

 protected:
  // The control row, the quote button hidden until a status shows it, the operations jobs.
  int init() override;
  int takeAccepted(ui::Control& c) override;
  static bool multiBranch();

  ui::SqlList& rows_;

 private:
  void getRecords();

  ui::Control& client_;
  MainJobsButtons buttons_;
};

}  // namespace vok::despatch
