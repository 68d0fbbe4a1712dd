/*
 * Builds a number picture from the style and leaves rounding, grouping and overflow to format();
 * the stored form skips pictures and prints the decimal rescaled to two places.
 */
#include "platform/base/money_text.h"

#include "platform/base/picture.h"

namespace vok {

std::string moneyText(const Decimal& amount, const MoneyStyle& style) {
  if (style.blankZero && amount.isZero()) return {};
  // The default style gives "@n-12.2"; with dollarSign it is "@n$-12.2".
  std::string picture = std::string("@n") + (style.dollarSign ? "$" : "") + "-" + std::to_string(style.width);
  if (style.places > 0) picture += "." + std::to_string(style.places);
  std::string text = format(amount, picture);
  if (style.trimmed) text.erase(0, text.find_first_not_of(' '));
  return text;
}

std::string plainMoney(const Decimal& amount) { return amount.rescaled(2).toString(); }

}  // namespace vok
