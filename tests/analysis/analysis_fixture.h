#pragma once
// The analysis reports' company: a month of jobs (March 2026) across clients,
// services, drivers and branches, and what the report tests share (the database, the
// report folder, running a report window with a script, reading a workbook back).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dictionary/library/glo.h"
#include "platform/db/connection.h"
#include "services/settings/settings_access.h"
#include "tests/report/report_pages.h"

namespace vok::test {

inline void exec(const std::string& sql, const std::vector<db::Param>& params = {}) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute(sql, params)) << c.lastError().describe() << "\n" << sql;
}

// The cells of a workbook's sheet read back by openpyxl, one line per row:
// "A1=text|B1=12.5|..." (numbers as Python prints them, dates as yyyy-mm-dd, formulas as
// their text); the sheet names first, on a line "sheets=...".
inline std::string workbookCells(const std::string& file, const std::string& sheet = {}) {
  const std::string script =
      "import sys, openpyxl, datetime\n"
      "wb = openpyxl.load_workbook(sys.argv[1])\n"
      "print('sheets=' + ','.join(wb.sheetnames))\n"
      "ws = wb[sys.argv[2]] if sys.argv[2] else wb.worksheets[0]\n"
      "print('freeze=' + str(ws.freeze_panes))\n"
      "for row in ws.iter_rows():\n"
      "  cells = []\n"
      "  for c in row:\n"
      "    v = c.value\n"
      "    if v is None: continue\n"
      "    if isinstance(v, datetime.datetime): v = v.date().isoformat()\n"
      "    b = '*' if c.font is not None and c.font.b else ''\n"
      "    cells.append(c.coordinate + '=' + b + str(v))\n"
      "  if cells: print('|'.join(cells))\n";
  return runTool({"/usr/bin/python3", "-c", script, file, sheet}).output;
}

inline bool lineHas(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// March 2026:
//  job client date       service branch charge  cost   via  GST   fuel  drivers
//  1   ALPHA  02/03/2026 EXP     SYD    100.00  60.00  W    10.00 10.00 11
//  2   ALPHA  02/03/2026 EXP     SYD    200.00 150.00       20.00  0.00 11, 12
//  3   ALPHA  03/03/2026 STD     SYD     50.00  40.00  W     5.00  0.00 12
//  4   BRAVO  10/03/2026 STD     MEL    300.00 200.00       30.00  0.00 12
//  5   BRAVO  16/03/2026 EXP     MEL      0.00  40.00  W     0.00  0.00 -
//  6   GHOST  20/03/2026 STD     SYD     80.00  20.00        8.00  0.00 -   (no client row)
//  7   ALPHA  01/04/2026 EXP     SYD    999.00   1.00                       (after the month)
//  8   ALPHA  28/02/2026 EXP     SYD    999.00   1.00                       (before it)
// Drivers 11 Dan Driver, 12 Eve Carrier (and an archived 12 Old Twelve).
inline void loadMarch() {
  exec("INSERT INTO control (REC_NO, COY_NAME) VALUES (1, 'Varno Couriers')");
  exec(
      "INSERT INTO custfile (CLIENT_CODE, NAME, BRANCH, STATUS, CLASS, CLASS_2, EMAIL_INVOICE_TO_ADDRESS, "
      "EMAIL_ACTIVITY_TO_ADDRESS, EMAIL_KPI_TO_ADDRESS, BILLING_PER) VALUES "
      "('ALPHA', 'Alpha Freight', 'SYD', 'A', 'ABC', 'X1', 'inv@alpha.test', '', 'kpi@alpha.test', 'W'), "
      "('BRAVO', 'Bravo \"Parts\", Ltd', 'MEL', 'A', 'DEF', 'X1', 'inv@bravo.test', 'act@bravo.test', '', "
      "'M')");
  exec(
      "INSERT INTO drivfile (DRIVER_CODE, NAME, END_DATE) VALUES (11, 'Dan Driver', NULL), "
      "(12, 'Eve Carrier', NULL), (12, 'Old Twelve', '2020-01-31')");
  struct Job {
    int no;
    const char *client, *date, *service, *branch, *charge, *cost, *via, *gst, *fuel;
  } jobs[] = {
      {1, "ALPHA", "2026-03-02", "EXP", "SYD", "100.00", "60.00", "W", "10.00", "10.00"},
      {2, "ALPHA", "2026-03-02", "EXP", "SYD", "200.00", "150.00", "", "20.00", "0.00"},
      {3, "ALPHA", "2026-03-03", "STD", "SYD", "50.00", "40.00", "W", "5.00", "0.00"},
      {4, "BRAVO", "2026-03-10", "STD", "MEL", "300.00", "200.00", "", "30.00", "0.00"},
      {5, "BRAVO", "2026-03-16", "EXP", "MEL", "0.00", "40.00", "W", "0.00", "0.00"},
      {6, "GHOST", "2026-03-20", "STD", "SYD", "80.00", "20.00", "", "8.00", "0.00"},
      {7, "ALPHA", "2026-04-01", "EXP", "SYD", "999.00", "1.00", "", "0.00", "0.00"},
      {8, "ALPHA", "2026-02-28", "EXP", "SYD", "999.00", "1.00", "", "0.00", "0.00"},
  };
  for (const Job& j : jobs)
    exec(
        "INSERT INTO inv (JOB_NO, CLIENT_CODE, JOB_DATE, SERVICE, BRANCH, INV_CHG, INV_COST, BOOKED_VIA, "
        "GST_AMT, FUEL_SURCHARGE_AMT, STATUS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'A')",
        {j.no, j.client, j.date, j.service, j.branch, j.charge, j.cost, j.via, j.gst, j.fuel});
  exec(
      "INSERT INTO inv_driv (JOB_NO, JOB_DATE, DRIVER_CODE) VALUES (1, '2026-03-02', 11), (2, '2026-03-02', "
      "11), "
      "(2, '2026-03-02', 12), (3, '2026-03-03', 12), (4, '2026-03-10', 12), (7, '2026-04-01', 11)");
}

}  // namespace vok::test
