#pragma once
// Amounts of money as text: one place for the pictures, so that every document, list
// and file writes amounts alike. Two forms:
//   moneyText   through the number picture "@n[$]-W.P": thousands grouped, the minus
//               sign first, right-aligned in W characters (or left-aligned when
//               trimmed); wider than W shows as W '#'s.
//   plainMoney  the stored form: two places, no grouping, "-" first ("-1234.50"),
//               for files, SQL text and messages that another program reads.
#include <string>

#include "platform/base/decimal.h"

namespace vok {

struct MoneyStyle {
  int width = 12;           // the picture's width, signs and currency included
  int places = 2;           // decimal places, rounded half away from zero
  bool dollarSign = false;  // "$" before the sign: "$-12.50"
  bool trimmed = false;     // left-aligned: the leading blanks cut
  bool blankZero = false;   // a zero amount (before rounding) is ""
};

std::string moneyText(const Decimal& amount, const MoneyStyle& style = {});

std::string plainMoney(const Decimal& amount);

}  // namespace vok
