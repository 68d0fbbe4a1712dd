// vokdemo: loads the demonstration company into an empty database, so that a new
// installation has clients, drivers, rates and jobs to look at. It does nothing to a
// database that has a control record. The database is named by the ODBC connection
// string in the environment variable VOK_DB_CONNECTION (kept off the command line, where
// other users of the machine could read its password).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "desktop/demo/demo_company.h"
#include "dictionary/library/vokglob.h"
#include "platform/core/heap_tuning.h"
#include "platform/db/connection.h"

int main(int argc, char**) {
  vok::platform::tuneHeap();
  if (argc != 1) {
    std::fprintf(stderr, "usage: VOK_DB_CONNECTION=\"<ODBC connection string>\" vokdemo\n");
    return 2;
  }
  const char* connection = std::getenv("VOK_DB_CONNECTION");
  if (!connection || !*connection) {
    std::fprintf(stderr, "vokdemo: VOK_DB_CONNECTION names no database\n");
    return 2;
  }
  vok::db::Connection::setDefaultConnectionString(connection);
  auto& c = vok::db::Connection::forThread();
  if (!c.connect(connection)) {
    std::fprintf(stderr, "vokdemo: cannot connect: %s\n", c.lastError().describe().c_str());
    return 1;
  }
  vok::dict::DictionaryInit();
  const vok::demo::DemoLoad load = vok::demo::loadDemonstrationCompany();
  using Outcome = vok::demo::DemoLoad::Outcome;
  switch (load.outcome) {
    case Outcome::Loaded:
      std::printf("The demonstration company is loaded: %d jobs booked.\n", load.jobs);
      return 0;
    case Outcome::AlreadySetUp:
      std::printf("The company is set up already (a control record exists): no demonstration data loaded.\n");
      return 0;
    case Outcome::NotEmpty:
      std::printf("No demonstration data loaded: %s.\n", load.problem.c_str());
      return 0;
    case Outcome::Failed:
      break;
  }
  std::fprintf(stderr,
               "vokdemo: the demonstration company could not be loaded (nothing of it was kept): %s\n",
               load.problem.c_str());
  return 1;
}
