#pragma once
// The client KPI workbook's nine sheets from its figures: "Job Types", "Avg Days to POD",
// "Fuel Surcharge", "Waiting Time", "Client Charge (ex.GST)", "Cubic", "Weight",
// "Bookings" and "Summary". Numbers are numbers with their decimals; a total that is a
// sum of cells is that sum as a formula; headings are bold and stay in view.
#include <functional>
#include <string>
#include <string_view>

#include "accounts/analysis/kpi_figures.h"
#include "platform/report/xlsx_sheet.h"

namespace vok::accounts {

using report::XlsxSheet;

// Writes the sheets into `book` (opened, its first sheet current).
void writeKpiSheets(XlsxSheet& book, const KpiFigures& figures, bool weekly);

// Both KPI workbooks' end: the "Export" right of "ClientKpiExcel" asked for, the
// workbook `name` written into the KPI folder by `sheets`, and mailed to `emailTo` when
// one is given (from the scheduler's sender address when `caller` is "voksched", the
// subject naming the client in CUSTFILE). The path, empty when nothing was written.
std::string saveKpiWorkbook(const std::string& name, std::string_view caller, std::string_view emailTo,
                            const std::function<void(XlsxSheet&)>& sheets);

}  // namespace vok::accounts
