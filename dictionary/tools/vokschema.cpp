// Creates every missing table of the dictionary in the database the connection string
// names. Usage: vokschema "<ODBC connection string>"
#include <cstdio>

#include "dictionary/table_support.h"
#include "platform/core/heap_tuning.h"
#include "platform/db/connection.h"
#include "platform/table/schema.h"

int main(int argc, char** argv) {
  vok::platform::tuneHeap();
  if (argc != 2) {
    std::fprintf(stderr, "usage: vokschema \"<ODBC connection string>\"\n");
    return 2;
  }
  auto& c = vok::db::Connection::forThread();
  if (!c.connect(argv[1])) {
    std::fprintf(stderr, "cannot connect: %s\n", c.lastError().describe().c_str());
    return 1;
  }
  auto failed = vok::table::createMissingTables(vok::dict::registry(), c);
  for (const auto& f : failed) std::fprintf(stderr, "%s\n", f.c_str());
  if (failed.empty()) std::printf("%zu tables in place\n", vok::dict::registry().tables.size());
  return failed.empty() ? 0 : 1;
}
