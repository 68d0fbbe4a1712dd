#pragma once
// What a warehouse operation tells its window: done, or refused with the message the
// operator sees (caption and text). A refusal changed nothing.
#include <string>

namespace vok::wh {

struct Outcome {
  bool done = false;
  std::string caption;
  std::string message;

  static Outcome ok() { return {true, {}, {}}; }
  static Outcome refused(std::string caption, std::string message) {
    return {false, std::move(caption), std::move(message)};
  }
  explicit operator bool() const { return done; }
};

// The message of a transaction the database did not complete.
inline Outcome transactionFailed() {
  return Outcome::refused("Error", "Transaction could not be completed successfully, please try again.");
}

}  // namespace vok::wh
