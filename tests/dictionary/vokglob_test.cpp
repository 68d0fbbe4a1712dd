// Start and stop of the global library: once only, the caller's managers kept from the
// first call, every access object of the thread reporting through them.
#include "dictionary/library/vokglob.h"

#include <gtest/gtest.h>

#include "platform/base/error_object.h"
#include "platform/base/ini_file.h"
#include "tests/support/dictionary_db.h"

using namespace vok;

TEST(VokGlob, InitOnceKeepsTheFirstCallersManagersAndKillIsIdempotent) {
  VOKGLOB_KILL();  // before INIT: only sets its flag
  EXPECT_TRUE(dict::killDone());
  EXPECT_FALSE(dict::initDone());

  ErrorManager first, second;
  IniFile ini(std::filesystem::temp_directory_path() / "vokglob_test.ini");
  VOKGLOB_INIT(&first, nullptr);
  VOKGLOB_INIT(&second, &ini);
  EXPECT_TRUE(dict::initDone());
  EXPECT_EQ(&dict::currentErrors(), &first);
  EXPECT_EQ(&dict::currentIni(), &dict::libraryIni());  // omitted: the library's own
  EXPECT_EQ(ErrorManager::current(), &first);
  for (const auto* t : dict::registry().tables) EXPECT_EQ(dict::registry().access(t->index).errors(), &first);
  VOKGLOB_KILL();
  EXPECT_TRUE(dict::killDone());
  ErrorManager::setCurrent(nullptr);
}
