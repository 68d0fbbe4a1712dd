#pragma once
// A client's balance and sales fields as the period end and the balance tools read and
// write them: one select list, one reader and one writer, so every tool moves the same
// columns.
#include <array>
#include <string>

#include "platform/base/date.h"
#include "platform/base/decimal.h"
#include "platform/db/statement.h"

namespace vok::periodend {

struct ClientBalances {
  std::string code;
  std::string billingPeriod;
  Decimal totalOs, currOs, bfwd, unalloc, currSales, ytdSales, lastCashAmt;
  Date lastCashDate;
  std::array<Decimal, 13> bal;    // [0] PER_BAL1 .. [12] PER_BAL13
  std::array<Decimal, 13> sales;  // [0] PER_SALES1 .. [12] PER_SALES13
};

// "CLIENT_CODE, BILLING_PER, ..., PER_SALES13": the columns readClientBalances() reads by name.
const std::string& clientBalanceColumns();
ClientBalances readClientBalances(db::Statement& st);

// "UPDATE custfile SET PER_BAL13 = ?, ... WHERE CLIENT_CODE = ?" with its values: every
// balance and sales field, and the last payment when it has a date.
struct ClientUpdate {
  std::string sql;
  std::vector<db::Param> params;
};
ClientUpdate clientUpdate(const ClientBalances& c);

}  // namespace vok::periodend
