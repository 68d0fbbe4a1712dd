#pragma once
// The server's named lock that keeps a second writer of the same set away (the timed
// service, another window, another machine): taken at once or not at all, for this
// database only, and released when it leaves scope or the session ends.
#include <string>
#include <utility>

#include "platform/db/database_lock.h"

namespace vok::integration {

class TransferLock : public db::DatabaseLock {
 public:
  // `name` is the set's ("vok.talmer." for the customer transfer set).
  explicit TransferLock(std::string name) : db::DatabaseLock(std::move(name), 0) {}
};

}  // namespace vok::integration
