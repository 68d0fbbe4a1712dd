#pragma once
// The two reports the scheduler knows: "ClientKpiExcel" (a client's KPI workbook for the
// year to the end of last month) and "ClientsNotTrading" (the active clients that
// stopped booking), each e-mailed to the row's address from the sender address of the
// SYSTABLE setting "voksched sender email address". A run counts as sent only when its
// file was written and the mail went; a file that was not written is never mailed.
#include <string>

#include "integration/scheduler/report_scheduler.h"

namespace vok::integration {

// The KPI period for a run on `today`: 1 January of last month's year to the last day
// of last month (in January, the whole of last year).
void kpiPeriod(Date today, Date& first, Date& last);

// A new file in `folder` named stem + extension, or stem + "_2" + extension and so on
// when that name is taken; made empty and exclusively, so two runs in one second (in
// one program or two) never write over each other. Empty when none could be made.
std::string reserveOutputFile(const std::string& folder, const std::string& stem,
                              const std::string& extension);

ScheduledRun runClientKpiExcel(const ScheduleRow& row);
ScheduledRun runClientsNotTrading(const ScheduleRow& row);

// By the row's program name; another name is not run and not logged.
ScheduledRun runScheduledReport(const ScheduleRow& row);

}  // namespace vok::integration
