#pragma once
// Small fixtures for the pricing tests: rows put straight into the test database through
// the tables' access objects, and a clean slate before each test.
#include <gtest/gtest.h>

#include <string>

#include "dictionary/tables/branches.h"
#include "dictionary/tables/config.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/custcubconv.h"
#include "dictionary/tables/custdisc.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/custpayx.h"
#include "dictionary/tables/custrates.h"
#include "dictionary/tables/distfile.h"
#include "dictionary/tables/drivfile.h"
#include "dictionary/tables/drivrates.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_addc.h"
#include "dictionary/tables/inv_dim.h"
#include "dictionary/tables/inv_driv.h"
#include "dictionary/tables/inv_foj.h"
#include "dictionary/tables/locfile.h"
#include "dictionary/tables/rates.h"
#include "dictionary/tables/rates_wbreak.h"
#include "dictionary/tables/service.h"
#include "tests/support/dictionary_db.h"
#include "tests/support/test_values.h"

namespace vok::test {

inline Time minutes(int m) { return Time::fromHms(m / 60, m % 60, 0); }

inline constexpr const char* kPricingTables[] = {
    "INV",     "INV_FOJ",  "INV_DRIV", "INV_DIM",      "INV_ADDC",  "CUSTFILE",  "CONTROL",
    "SERVICE", "BRANCHES", "RATES",    "RATES_WBREAK", "CUSTDISC",  "CUSTRATES", "CUSTCUBCONV",
    "LOCFILE", "DISTFILE", "DRIVFILE", "CUSTPAYX",     "DRIVRATES", "CONFIG"};

class PricingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& c = db::Connection::forThread();
    for (const char* label : kPricingTables) {
      const auto* t = dict::registry().find(label);
      ASSERT_NE(t, nullptr) << label;
      ASSERT_TRUE(c.execute(std::string("DELETE FROM `") + t->sqlName + "`")) << c.lastError().describe();
    }
    INV = {};
    INV_FOJ = {};
    CUSTFILE = {};
    CONTROL = {};
    SERVICE = {};
    RATES = {};
    DRIVFILE = {};
    CUSTCUBCONV = {};
  }
};

// Inserts the buffer as it is; fails the test when the row does not go in.
#define PUT(LABEL)                                                                      \
  do {                                                                                  \
    ASSERT_EQ(ACCESS_##LABEL.add(), 0) << #LABEL << ": " << ACCESS_##LABEL.errorText(); \
  } while (0)

inline void putLocation(const char* name, std::uint32_t grid) {
  LOCFILE = {};
  LOCFILE.LOC = name;
  LOCFILE.GRID_NO = grid;
  ASSERT_EQ(ACCESS_LOCFILE.add(), 0) << ACCESS_LOCFILE.errorText();
}

inline void putDistance(std::uint32_t from, std::uint32_t to, std::int16_t km) {
  // The access object clears its buffer when the thread first uses it; DISTFILE's buffer
  // has no constructor of its own to bring that about earlier, so touch it first.
  (void)ACCESS_DISTFILE.isOpen();
  DISTFILE = {};
  DISTFILE.FR_GRID_NO = from;
  DISTFILE.TO_GRID_NO = to;
  DISTFILE.KM = km;
  ASSERT_EQ(ACCESS_DISTFILE.add(), 0) << ACCESS_DISTFILE.errorText();
}

inline void putService(const char* code, auto&& fill) {
  SERVICE = {};
  SERVICE.SERVICE = code;
  fill(SERVICE);
  ASSERT_EQ(ACCESS_SERVICE.add(), 0) << ACCESS_SERVICE.errorText();
}

inline void putRate(std::uint32_t recId, auto&& fill) {
  RATES = {};
  RATES.REC_ID = recId;
  RATES.RATE_DATE = day(2024, 1, 1);
  RATES.SERVICE = "STD";
  fill(RATES);
  ASSERT_EQ(ACCESS_RATES.add(), 0) << ACCESS_RATES.errorText();
}

}  // namespace vok::test
