/*
 * Gives window tests a known starting state, a way to open a window as its caller would and a way
 * to read what it lists. seedLookupTables comes first and resets both the stored rows and the
 * global record buffers. The test then queues its script steps and opens the window through
 * selectWith, which hands back the response the window left in GLOBALRESPONSE. shownColumn belongs
 * inside those steps, because it needs the open window. The lists expected by the tests follow
 * from the exact rows here, so a row added or changed alters them.
 */
#pragma once
// What the selection window tests share: a private database with a few rows in each
// look-up table, and helpers to run a window under a script and read its list.
#include <functional>
#include <string>
#include <vector>

#include "dictionary/tables/agent.h"
#include "dictionary/tables/branches.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/drivfile.h"
#include "dictionary/tables/locfile.h"
#include "dictionary/tables/pudeladdr.h"
#include "dictionary/tables/ratedates.h"
#include "dictionary/tables/service.h"
#include "dictionary/tables/trucksize.h"
#include "platform/base/text_util.h"
#include "platform/db/connection.h"
#include "platform/ui/request.h"
#include "platform/ui/window.h"
#include "tests/ui/ui_test_support.h"

namespace vok::test {

// ASSERT_TRUE needs a void function and returns from this one alone: after a failed statement the
// calling test is marked failed but runs on.
inline void exec(const std::string& sql, const std::vector<db::Param>& params = {}) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute(sql, params)) << sql << ": " << c.lastError().describe();
}

// The cells of one column of the list "List", blanks around cut.
inline std::vector<std::string> shownColumn(ui::Window& w, int column = 0) {
  std::vector<std::string> out;
  for (const auto& r : w.listOf(w["List"]).rows) {
    std::string cell = clip(r.cells.at(column).text);
    // A blank cell has no first non-blank, and find_first_not_of then gives npos; the minimum
    // turns that into the cell's size, so substr yields an empty string instead of throwing. "
    // 12" starts at 2 and gives "12".
    out.push_back(cell.substr(std::min(cell.size(), cell.find_first_not_of(' '))));
  }
  return out;
}

// A few rows in every table a selection window lists; every buffer emptied.
inline void seedLookupTables() {
  // Emptying first lets the seeding run before each test without duplicate rows.
  emptyTables({"CUSTFILE", "LOCFILE", "PUDELADDR", "DRIVFILE", "AGENT", "SERVICE", "RATEDATES", "BRANCHES",
               "TRUCKSIZE"});
  // ACX has no status and so is not an active client. ACME and BETA share a name, which makes a
  // sort by name need a second key, and ACMB is named Zeta so that code order and name order
  // differ.
  for (auto [code, status, name, cheque] : {std::tuple{"ACME", "A", "Acme Pty", "Acme cheques"},
                                            {"ACMB", "A", "Zeta", "Zeta cheques"},
                                            {"ACX", "", "Acme Old", "Old cheques"},
                                            {"BETA", "A", "Acme Pty", "Beta cheques"}})
    exec(
        "INSERT INTO custfile (CLIENT_CODE, STATUS, NAME, OP_ADDR1, CHQ_NAME) VALUES (?, ?, ?, '1 Main St', "
        "?)",
        {code, status, name, cheque});
  // Two rows share grid 12, and 7 comes before 12 as a number but not as text.
  for (auto [loc, state, grid, country] : {std::tuple{"Carlton", "VIC", 12, "Carlton land"},
                                           {"Carlingford", "NSW", 40, "Carlingford land"},
                                           {"Richmond", "VIC", 12, "Richmond land"},
                                           {"3 Mile Creek", "QLD", 7, "Creek land"}})
    exec("INSERT INTO locfile (LOC, STATE, PCODE, GRID_NO, COUNTRY) VALUES (?, ?, '3000', ?, ?)",
         {loc, state, grid, country});
  // A blank client code marks a common address. DOCK exists for two clients, so the code alone
  // does not identify a row.
  for (auto [client, code, det4] : {std::tuple{"", "DEPOT", "common depot"},
                                    {"ACME", "DOCK", "acme dock"},
                                    {"ACME", "WH", "acme warehouse"},
                                    {"BETA", "DOCK", "beta dock"}})
    exec("INSERT INTO pudeladdr (CLIENT_CODE, CODE, LOC, DET1, DET4) VALUES (?, ?, 'Carlton', 'Line 1', ?)",
         {client, code, det4});
  // Driver 7 is stored twice; the row with an end date is the one a list of current drivers leaves
  // out.
  exec(
      "INSERT INTO drivfile (DRIVER_CODE, NAME, VEH_REG_NO, END_DATE) VALUES "
      "(7, 'Bob', 'REG7', NULL), (7, 'Bob gone', 'OLD7', '2020-01-31'), (3, 'Al', 'REG3', NULL)");
  exec(
      "INSERT INTO agent (AGENT_CODE, NAME, COUNTRY, PHONE) VALUES "
      "('AG1', 'First agent', 'NZ', '111'), ('AG2', 'Second agent', 'UK', '222'), ('BX', 'Other', 'US', "
      "'333')");
  exec(
      "INSERT INTO service (SERVICE, DESCR, CUB_CONV) VALUES "
      "('EXP', 'Express', 250), ('EXT', 'Extra', 333), ('LOC', 'Local', 100)");
  exec(
      "INSERT INTO ratedates (RATE_DATE, NOTES) VALUES ('2024-07-01', 'July rise'), ('2025-07-01', 'Next "
      "rise')");
  // HO is stored before HB, so a list starting with HB has been sorted.
  exec(
      "INSERT INTO branches (BRANCH, STATE, COY_NAME, PO_ADDR1) VALUES "
      "('HO', 'VIC', 'Head office', 'PO Box 1'), ('HB', 'TAS', 'Hobart', 'PO Box 2'), "
      "('SYD', 'NSW', 'Sydney', 'PO Box 3')");
  exec("INSERT INTO trucksize (TRUCK_SIZE) VALUES ('VAN'), ('UTE'), ('1T')");
  // With the buffers blank, a field read back after a choice was put there by the window and not
  // by an earlier test.
  CUSTFILE = dict::CUSTFILE_Record{};
  LOCFILE = dict::LOCFILE_Record{};
  PUDELADDR = dict::PUDELADDR_Record{};
  DRIVFILE = dict::DRIVFILE_Record{};
  AGENT = dict::AGENT_Record{};
  SERVICE = dict::SERVICE_Record{};
  RATEDATES = dict::RATEDATES_Record{};
  BRANCHES = dict::BRANCHES_Record{};
  TRUCKSIZE = dict::TRUCKSIZE_Record{};
}

// Runs `call` as a caller does: the select request set right before.
inline int selectWith(const std::function<void()>& call) {
  // A window uses the request up and leaves it 0, so it has to be set again for each call.
  GLOBALREQUEST = ui::request::Select;
  call();
  return GLOBALRESPONSE;
}

}  // namespace vok::test
