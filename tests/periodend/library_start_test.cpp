// The back-office library's start and stop: a stop before any start still stops the
// global and warehouse libraries once; the first start starts them with the caller's
// objects; later starts keep the first call's objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "accounts/periodend/vokother.h"
#include "dictionary/library/library_chain.h"
#include "dictionary/library/vokglob.h"
#include "dictionary/tables/pendsum.h"
#include "platform/base/error_object.h"
#include "platform/base/ini_file.h"

namespace {

std::vector<std::string> traceFrom(std::size_t first) {
  const auto all = vok::dict::libraryTrace();
  return {all.begin() + static_cast<std::ptrdiff_t>(std::min(first, all.size())), all.end()};
}

TEST(BackOfficeLibraryStart, StopBeforeStartThenOneStartWithTheFirstObjects) {
  const std::size_t begin = vok::dict::libraryTrace().size();
  VOKOTHER_KILL();
  VOKOTHER_KILL();
  EXPECT_EQ(traceFrom(begin), (std::vector<std::string>{"VOKOTHER:KILL", "VOKGLOB:KILL", "VOKWH:KILL"}));

  static vok::ErrorManager first, second;
  static vok::IniFile firstIni(std::filesystem::temp_directory_path() / "vokother_first.ini");
  static vok::IniFile secondIni(std::filesystem::temp_directory_path() / "vokother_second.ini");
  const std::size_t started = vok::dict::libraryTrace().size();
  VOKOTHER_INIT(&first, &firstIni);
  const auto afterFirst = traceFrom(started);
  EXPECT_EQ(afterFirst, (std::vector<std::string>{"VOKOTHER:INIT", "VOKGLOB:INIT", "VOKWH:INIT"}));
  EXPECT_EQ(ACCESS_PENDSUM.errors(), &first);
  VOKOTHER_INIT(&second, &secondIni);
  VOKOTHER_INIT(nullptr, nullptr);
  EXPECT_EQ(traceFrom(started), afterFirst);
  EXPECT_EQ(&vok::dict::currentErrors(), &first);
  EXPECT_EQ(ACCESS_PENDSUM.errors(), &first);
}

}  // namespace
