#pragma once
// The site edition's account activity exports for a range of job dates: one line per job
// (the first variant: one workbook row per equipment type) with its times, places,
// equipment, subcontracted trucks and costs, as a CSV file or a workbook.
//
// Every CSV field that holds a comma, a double quote or a line break is quoted as RFC
// 4180 writes it, so amounts with thousands separators and free text stay one field.
#include <functional>
#include <string>
#include <vector>

#include "platform/base/date.h"

namespace vok::site {

struct ActivityRequest {
  int variant = 1;  // 1: all clients, business headings; 2: one client or all, field-name headings
  Date from, to;
  std::string client;  // variant 2; blank: every client
  std::string type;    // "CSV" or "XLS"
  std::string file;
};

// Writes the export; false when the file could not be written. `progress` hears the
// count of jobs done.
bool exportActivity(const ActivityRequest& request, const std::function<void(long)>& progress = {});

// "Accounts Activity report" and "Accounts Activity report 2".
void PrintActivityReport_ZENTA();
void PrintActivityReport2_ZENTA();

}  // namespace vok::site

inline void PRINTACTIVITYREPORT_ZENTA() { vok::site::PrintActivityReport_ZENTA(); }
inline void PRINTACTIVITYREPORT2_ZENTA() { vok::site::PrintActivityReport2_ZENTA(); }
