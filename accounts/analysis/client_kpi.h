#pragma once
// The client KPI workbook: the jobs of one client (or all) in a date range turned into a
// workbook of key figures per month and week (or day), saved under the given name as an
// .xlsx workbook and e-mailed when a recipient is given. Called from its selection
// window ("Create KPI report as an Excel file (XLS)") and, unattended, by the scheduler
// (caller "voksched", run hidden).
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/date.h"

namespace vok::accounts {

// The workbook's file: a trailing ".XLS", ".XLSX" or ".CSV" (any case) replaced by
// ".xlsx"; empty for a blank name.
std::string kpiFileName(std::string_view name);

// group 'W' by week of the month, 'D' by day; hidden 1: no progress window (unattended).
// Answers the path written (empty when no workbook was written).
std::string ClientKpiExcel(std::string_view caller, Date from, Date to, std::string_view fileName,
                           std::string_view emailTo, std::string_view group, std::uint8_t hidden,
                           std::string_view client);

// The site edition's workbook: by day and job type, with equipment and driver sheets.
std::string ClientKpiExcel_ZENTA(std::string_view caller, Date from, Date to, std::string_view fileName,
                                 std::string_view emailTo, std::string_view group, std::uint8_t hidden,
                                 std::string_view client);

// The selection window.
void ClientKpiExcelSel();

}  // namespace vok::accounts

inline std::string CLIENTKPIEXCEL(std::string_view caller, vok::Date from, vok::Date to,
                                  std::string_view fileName, std::string_view emailTo, std::string_view group,
                                  std::uint8_t hidden, std::string_view client) {
  return vok::accounts::ClientKpiExcel(caller, from, to, fileName, emailTo, group, hidden, client);
}
inline std::string CLIENTKPIEXCEL_ZENTA(std::string_view caller, vok::Date from, vok::Date to,
                                        std::string_view fileName, std::string_view emailTo,
                                        std::string_view group, std::uint8_t hidden,
                                        std::string_view client) {
  return vok::accounts::ClientKpiExcel_ZENTA(caller, from, to, fileName, emailTo, group, hidden, client);
}
inline void CLIENTKPIEXCELSEL() { vok::accounts::ClientKpiExcelSel(); }
