#pragma once
// The client KPI workbook's nine sheets from its figures: "Job Types", "Avg Days to POD",
// "Fuel Surcharge", "Waiting Time", "Client Charge (ex.GST)", "Cubic", "Weight",
// "Bookings" and "Summary". Numbers are numbers with their decimals; a total that is a
// sum of cells is that sum as a formula; headings are bold and stay in view.
#include <string>

#include "accounts/analysis/kpi_figures.h"
#include "accounts/reports/xlsx_sheet.h"

namespace vok::accounts {

// Writes the sheets into `book` (opened, its first sheet current).
void writeKpiSheets(XlsxSheet& book, const KpiFigures& figures, bool weekly);

}  // namespace vok::accounts
