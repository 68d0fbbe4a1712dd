#pragma once
// A database with every table of the dictionary on a server of the suite's own, made the
// thread's default connection while it is open: the suite can kill its server and start
// it again, and the other files of the test program, which share the ordinary test
// database, never see it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dictionary/table_support.h"
#include "platform/db/connection.h"
#include "platform/table/schema.h"
#include "tests/support/private_server.h"

namespace vok::test {

class PrivateDatabase {
 public:
  // Starts the server and makes the database `name` (failures are the test's).
  void open(const std::string& name) {
    previous_ = db::Connection::defaultConnectionString();
    db::Connection::forThread().disconnect();
    server_ = std::make_unique<PrivateServer>();
    ASSERT_TRUE(server_->start()) << server_->problem();
    db::Connection admin;
    ASSERT_TRUE(admin.connect(server_->connectionString("mysql"))) << admin.lastError().describe();
    ASSERT_TRUE(
        admin.execute("CREATE DATABASE " + name + " CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci"));
    db::Connection::setDefaultConnectionString(server_->connectionString(name));
    auto failed = table::createMissingTables(dict::registry(), db::Connection::forThread());
    ASSERT_TRUE(failed.empty()) << failed.front();
  }
  // Stops the server and gives the thread its earlier default connection back.
  void close() {
    db::Connection::forThread().disconnect();
    server_.reset();
    db::Connection::setDefaultConnectionString(previous_);
  }
  PrivateServer* server() const { return server_.get(); }

 private:
  std::unique_ptr<PrivateServer> server_;
  std::string previous_;
};

}  // namespace vok::test
