#pragma once
// Type-erased get and set of a decimal field of D digits and P places, for the field
// metadata that the generated dictionary publishes.
#include "platform/base/dec_field.h"
#include "platform/base/decimal.h"

namespace vok::table {

template <int D, int P>
Decimal decimalGet(const void* field) {
  return static_cast<const Dec<D, P>*>(field)->value();
}

template <int D, int P>
void decimalSet(void* field, const Decimal& value) {
  static_cast<Dec<D, P>*>(field)->set(value);
}

}  // namespace vok::table
