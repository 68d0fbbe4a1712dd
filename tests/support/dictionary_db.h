#pragma once
// A test database with every table of the dictionary created in it.
#include <gtest/gtest.h>

#include "dictionary/table_support.h"
#include "platform/table/schema.h"
#include "tests/support/test_db.h"

namespace vok::test {

// A test program holds the files of a whole folder, each registering its environment;
// the first to set up makes the one database of the process, the others share it (and
// the first one's tear-down, which runs last, drops it).
class DictionaryDatabase : public ::testing::Environment {
 public:
  explicit DictionaryDatabase(std::string tag) : tag_(std::move(tag)) {}
  void SetUp() override {
    if (made()) return;
    db_ = std::make_unique<TestDatabase>(tag_);
    made() = true;
    ASSERT_TRUE(db_->ready()) << db_->problem();
    auto failed = table::createMissingTables(dict::registry(), db::Connection::forThread());
    ASSERT_TRUE(failed.empty()) << failed.front();
  }
  void TearDown() override {
    if (!db_) return;
    db_.reset();
    made() = false;
  }

 private:
  static bool& made() {
    static bool once = false;
    return once;
  }
  std::string tag_;
  std::unique_ptr<TestDatabase> db_;
};

// Empties the given tables (between tests).
inline void emptyTables(std::initializer_list<const char*> labels) {
  auto& c = db::Connection::forThread();
  for (const char* l : labels) {
    const auto* t = dict::registry().find(l);
    ASSERT_NE(t, nullptr) << l;
    ASSERT_TRUE(c.execute(std::string("DELETE FROM `") + t->sqlName + "`")) << c.lastError().describe();
  }
}

}  // namespace vok::test
