#pragma once
// The access layer's error codes and its outcome type; the levels themselves are the
// one set every layer answers with (platform/base/level.h).
#include "platform/base/level.h"

namespace vok::table {

namespace errcode {
constexpr int None = 0;
constexpr int NoMoreRows = 33;  // reading past the last row
constexpr int NoRecord = 35;    // no row with these key values
constexpr int NotOpen = 37;
constexpr int DuplicateKey = 40;
constexpr int Restricted = 47;  // refused by a relation rule
constexpr int FieldRule = 48;   // refused by a field rule
constexpr int Changed = 89;     // another writer changed the row since it was read
constexpr int Driver = 90;      // the database refused; see the driver's text
}  // namespace errcode

// The outcome of an access-layer operation: one of the levels. It has to be
// looked at: a call whose outcome is dropped does not compile (a caller that truly has
// nothing to do on failure says so with a cast to void and a comment why).
class [[nodiscard]] Outcome {
 public:
  constexpr Outcome(int level) : level_(level) {}  // NOLINT: levels are plain numbers
  constexpr operator int() const { return level_; }
  constexpr bool done() const { return level_ == Level::Benign; }

 private:
  int level_;
};

}  // namespace vok::table
