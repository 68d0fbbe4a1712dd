/*
 * Finds a connection string for a background program, makes it the default and opens this thread's
 * connection with it; only then is the shared library started. A non-empty environment variable
 * wins, and then neither start-up routine runs here. Otherwise the string is the one that the
 * chosen routine leaves behind. Each failure is passed to the caller's callback and ends the start
 * with false.
 */
#include "services/settings/service_database.h"

#include <cstdlib>

#include "dictionary/library/glo.h"
#include "dictionary/library/vokglob.h"
#include "platform/base/text_util.h"
#include "platform/db/connection.h"
#include "platform/db/work.h"
#include "services/settings/connect_to_mysql.h"
#include "services/settings/startup_options.h"

namespace vok::services {

bool connectServiceDatabase(const std::function<void(const std::string&)>& tell, bool initialiseApp) {
  std::string connection;
  if (const char* env = std::getenv("VOK_DB_CONNECTION"); env && *env) {
    connection = env;
  } else if (initialiseApp) {
    INITIALISEAPP();
    // INITIALISEAPP returns before it connects when halted, so this test comes before the
    // connection string is asked for.
    if (clip(GLO.SYSTEMHALT.view()) == "Y") {
      tell("The system is halted (VOK.INI, section \"Global\"); nothing is imported.");
      return false;
    }
    connection = currentConnectionString();
  } else {
    CONNECTTOMYSQL();
    connection = currentConnectionString();
  }
  if (connection.empty()) {
    tell("No database connection is set up (varno.ini, section \"vok\").");
    return false;
  }
  db::Connection::setDefaultConnectionString(connection);
  auto& c = db::Connection::forThread();
  if (!c.connect(connection)) {
    tell("The database cannot be reached: " + db::plainReason(c.lastError()));
    return false;
  }
  return true;
}

bool startServiceLibraries(const std::function<void(const std::string&)>& tell, bool initialiseApp) {
  if (!connectServiceDatabase(tell, initialiseApp)) return false;
  VOKGLOB_INIT(nullptr, nullptr);
  return true;
}

void stopServiceLibraries() { VOKGLOB_KILL(); }

}  // namespace vok::services
