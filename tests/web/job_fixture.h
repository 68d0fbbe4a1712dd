/*
 * Puts a known set of portal data into the test database and offers small helpers to query it.
 * Dictionary rows go through shared global records such as CUSTFILE: each is reset, filled field
 * by field and written by the matching ACCESS object, while the web users and the counter go in as
 * plain SQL. loadJobFixture empties the tables first and then calls loadRates, so addAddress and
 * locationId belong after it. Failures are reported through GoogleTest assertions.
 */
#pragma once
// The data of the client portal's job tests: two clients' web users and accounts, the
// company's rates for one service between two suburbs, the web job counter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dictionary/tables/control.h"
#include "dictionary/tables/custdisc.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/distfile.h"
#include "dictionary/tables/locfile.h"
#include "dictionary/tables/pudeladdr.h"
#include "dictionary/tables/rates.h"
#include "dictionary/tables/service.h"
#include "platform/base/picture.h"
#include "platform/db/statement.h"
#include "platform/security/password_hash.h"
#include "tests/support/dictionary_db.h"

namespace vok::test::jobs {

// A failed ASSERT returns from this function only, so the caller carries on with its next
// statement. The macro also needs a void return type.
inline void sql(const std::string& statement, const std::vector<db::Param>& params = {}) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute(statement, params)) << statement << ": " << c.lastError().describe();
}

inline std::string one(const std::string& query, const std::vector<db::Param>& params = {}) {
  db::Statement st;
  EXPECT_TRUE(st.run(query, params)) << query;
  return st.fetch() ? st.text(1).value_or("") : std::string("<none>");
}

inline bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

inline std::string portalDate() { return formatDate(Date::today(), "@D6"); }

// The parse result is dereferenced without a check, so pass only text that is a valid number.
inline Decimal dec(const char* text) { return *Decimal::parse(text); }

// Hashed once, on the first call, and then shared by both users and by later loads in the same
// process.
inline const std::string& passwordHash() {
  static const std::string h = security::hashPassword("Secret-1");
  return h;
}

// The company's rates: one rate of the client's code between any places, 30 km from
// NORTH SIDE to SOUTH BANK, a client discount on STD, fuel 10 % and GST 10 %, rounded up
// to five cents.
inline void loadRates() {
  (void)ACCESS_CONTROL.isOpen();
  CONTROL = {};
  CONTROL.REC_NO = 1;
  // The switch date in 2000 is long past for a job dated today, which is why the 10 after the
  // switch counts and not the 5 before it.
  CONTROL.FUEL_RATE1_BEFORE_SWITCH = dec("5");
  CONTROL.FUEL_RATE1_AFTER_SWITCH = dec("10");
  CONTROL.FUEL_PERCENT_SWITCH_DATE = Date::fromYmd(2000, 1, 1);
  CONTROL.GST_PERCENT1 = dec("10");
  CONTROL.GST_START_DATE1 = Date::fromYmd(2000, 1, 1);
  CONTROL.ROUND_UP_TO = dec("0.05");
  ASSERT_EQ(ACCESS_CONTROL.add(), 0) << ACCESS_CONTROL.errorText();
  // Both clients share rate code R1, but only B10 gets a CUSTDISC row below.
  for (const char* code : {"B10", "Z99"}) {
    CUSTFILE = {};
    CUSTFILE.CLIENT_CODE = code;
    CUSTFILE.RATE_CODE = "R1";
    CUSTFILE.JOB_DISC = dec("10");
    CUSTFILE.RATE_DATE2 = Date::fromYmd(2024, 1, 1);
    CUSTFILE.FUEL_SURCHARGE_FLAG = "1";
    ASSERT_EQ(ACCESS_CUSTFILE.add(), 0) << ACCESS_CUSTFILE.errorText();
  }
  // Rows are added in a different order from their positions: VIP goes in first with position 2,
  // STD second with position 1.
  struct Svc {
    const char* code;
    const char* web;
    int position;
  } services[] = {{"VIP", "Y", 2}, {"STD", "Y", 1}, {"HIDDEN", "N", 3}};
  for (const auto& s : services) {
    SERVICE = {};
    SERVICE.SERVICE = s.code;
    SERVICE.DESCR = std::string(s.code) + " service";
    SERVICE.DISPLAY_ON_WEB = s.web;
    SERVICE.DISPLAY_POSITION = static_cast<std::uint8_t>(s.position);
    SERVICE.CUB_CONV = 250;
    ASSERT_EQ(ACCESS_SERVICE.add(), 0) << ACCESS_SERVICE.errorText();
  }
  // Numbers follow the list order: NORTH SIDE 1, SOUTH BANK 2, EAST END 3, NORTHGATE 4. The
  // distance row below refers to 1 and 2, so reordering the list would move the 30 km to other
  // suburbs.
  int grid = 0;
  for (const char* loc : {"NORTH SIDE", "SOUTH BANK", "EAST END", "NORTHGATE"}) {
    LOCFILE = {};
    LOCFILE.LOC = loc;
    LOCFILE.GRID_NO = static_cast<std::uint32_t>(++grid);
    ASSERT_EQ(ACCESS_LOCFILE.add(), 0) << ACCESS_LOCFILE.errorText();
  }
  (void)ACCESS_DISTFILE.isOpen();
  DISTFILE = {};
  DISTFILE.FR_GRID_NO = 1;
  DISTFILE.TO_GRID_NO = 2;
  DISTFILE.KM = 30;
  ASSERT_EQ(ACCESS_DISTFILE.add(), 0) << ACCESS_DISTFILE.errorText();
  // Only STD gets a rate row. Its code R1 is the one both clients carry.
  RATES = {};
  RATES.REC_ID = 1;
  RATES.RATE_DATE = Date::fromYmd(2024, 1, 1);
  RATES.SERVICE = "STD";
  RATES.RATE_CODE = "R1";
  RATES.BASIC_CHG = dec("20");
  RATES.KM_BRK = 10;
  RATES.KM_RATE1 = dec("1");
  RATES.KM_RATE2 = dec("0.5");
  RATES.WEIGHT_FREE = dec("5");
  RATES.WEIGHT_BLOCK = dec("5");
  RATES.WEIGHT_BRK_USAGE = "S";
  RATES.WEIGHT_BRK1 = 2;
  RATES.WEIGHT_RATE1 = dec("1");
  RATES.WEIGHT_BRK2 = 10;
  RATES.WEIGHT_RATE2 = dec("0.5");
  RATES.MIN_CHG = dec("30");
  ASSERT_EQ(ACCESS_RATES.add(), 0) << ACCESS_RATES.errorText();
  CUSTDISC = {};
  CUSTDISC.CLIENT_CODE = "B10";
  CUSTDISC.SERVICE = "STD";
  CUSTDISC.DISCOUNT = dec("20");
  ASSERT_EQ(ACCESS_CUSTDISC.add(), 0) << ACCESS_CUSTDISC.errorText();
  sql("INSERT INTO counters (COUNTER_NAME, LAST_NUM_USED, DESCRIPTION) VALUES ('INV', 1000, 'jobs')");
}

// Returns the REC_ID found in the shared record after the add. It uses EXPECT because ASSERT
// cannot be used in a function that returns a value.
inline std::uint32_t addAddress(const char* client, const char* code, const char* company, const char* line1,
                                const char* loc) {
  PUDELADDR = {};
  PUDELADDR.CLIENT_CODE = client;
  PUDELADDR.CODE = code;
  PUDELADDR.DET1 = company;
  PUDELADDR.DET2 = line1;
  PUDELADDR.DET3 = "Level 2";
  PUDELADDR.LOC = loc;
  EXPECT_EQ(ACCESS_PUDELADDR.add(), 0) << ACCESS_PUDELADDR.errorText();
  return PUDELADDR.REC_ID;
}

inline std::uint32_t locationId(const char* loc) {
  return static_cast<std::uint32_t>(
      std::stoul(one("SELECT ID FROM locfile WHERE LOC = ?", {std::string(loc)})));
}

// Ann (ACME, account B10) and Bob (OTHER, account Z99), both with the password
// "Secret-1", and the rates above; every table the pages touch emptied first.
inline void loadJobFixture() {
  // Tables not filled again below, such as CUSTRATES and INV_DIM, stay empty for the test.
  emptyTables({"WEBUSER",     "WEBUSERA",     "WEBSESSION", "SECLOGINFAIL", "INV",      "INV_DRIV",
               "INV_FOJ",     "INV_DETAIL",   "PUDELADDR",  "COUNTERS",     "CONTROL",  "CUSTFILE",
               "SERVICE",     "LOCFILE",      "DISTFILE",   "RATES",        "CUSTDISC", "CUSTRATES",
               "CUSTCUBCONV", "RATES_WBREAK", "INV_DIM",    "INV_ADDC"});
  sql("INSERT INTO webuser (USER_ID, COMPANY_CODE, LOGIN_ID, PASSWORD, LOGIN_TYPE, LOGIN_NAME, COMPANY_NAME) "
      "VALUES (7, 'ACME', 'ann', ?, 'C', 'Ann', 'Acme Ltd'), (8, 'OTHER', 'bob', ?, 'C', 'Bob', 'Other Co')",
      {passwordHash(), passwordHash()});
  // Ties users 7 and 8 from the insert above to the client codes that loadRates creates.
  sql("INSERT INTO webusera (USER_ID, LINE_NO, CLIENT_CODE) VALUES (7, 1, 'B10'), (8, 1, 'Z99')");
  loadRates();
}

}  // namespace vok::test::jobs
