// The maintenance library's start and stop: a stop before any start stops the libraries
// it depends on once; a start without objects keeps the global library's own objects and
// still starts the job and receivables libraries; later starts change nothing, whatever
// objects they bring.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dictionary/library/library_chain.h"
#include "dictionary/library/vokglob.h"
#include "dictionary/table_support.h"
#include "dictionary/tables/agent.h"
#include "maintenance/library/vokmnt.h"
#include "platform/base/error_object.h"
#include "platform/base/ini_file.h"

namespace {

std::vector<std::string> traceFrom(std::size_t first) {
  const auto all = vok::dict::libraryTrace();
  return {all.begin() + static_cast<std::ptrdiff_t>(std::min(first, all.size())), all.end()};
}

std::ptrdiff_t position(const std::vector<std::string>& trace, const char* step) {
  return std::find(trace.begin(), trace.end(), step) - trace.begin();
}

TEST(MaintenanceLibraryStart, StopBeforeStartThenOneStartWhateverTheLaterCalls) {
  // Stopped before it ever started: the dependencies stop once, in this order.
  VOKMNT_KILL();
  VOKMNT_KILL();
  const auto stopped = traceFrom(0);
  ASSERT_FALSE(stopped.empty());
  EXPECT_EQ(stopped.front(), "VOKMNT:KILL");
  EXPECT_EQ(std::count(stopped.begin(), stopped.end(), "VOKMNT:KILL"), 1);
  EXPECT_EQ(std::count(stopped.begin(), stopped.end(), "VOKINV:KILL"), 1);
  EXPECT_EQ(std::count(stopped.begin(), stopped.end(), "VOKPCJ:KILL"), 1);
  EXPECT_LT(position(stopped, "VOKINV:KILL"), position(stopped, "VOKPCJ:KILL"));

  // Started without objects: the library keeps the global library's own, and still
  // starts the job library and then the receivables library.
  const std::size_t started = vok::dict::libraryTrace().size();
  VOKMNT_INIT(nullptr, nullptr);
  const auto afterFirst = traceFrom(started);
  ASSERT_FALSE(afterFirst.empty());
  EXPECT_EQ(afterFirst.front(), "VOKMNT:INIT");
  EXPECT_EQ(std::count(afterFirst.begin(), afterFirst.end(), "VOKINV:INIT"), 1);
  EXPECT_EQ(std::count(afterFirst.begin(), afterFirst.end(), "VOKPCJ:INIT"), 1);
  EXPECT_LT(position(afterFirst, "VOKINV:INIT"), position(afterFirst, "VOKPCJ:INIT"));
  EXPECT_EQ(&vok::dict::currentErrors(), &vok::dict::libraryErrors());
  EXPECT_EQ(&vok::dict::currentIni(), &vok::dict::libraryIni());
  for (const char* label : vok::mnt::libraryTables()) {
    const auto* meta = vok::dict::registry().find(label);
    ASSERT_NE(meta, nullptr) << label;
    EXPECT_EQ(vok::dict::registry().access(meta->index).errors(), &vok::dict::libraryErrors()) << label;
  }
  EXPECT_EQ(vok::mnt::libraryTables().size(), 64u);

  // A second start with objects of its own changes nothing; nor does a second stop.
  static vok::ErrorManager other;
  static vok::IniFile otherIni(std::filesystem::temp_directory_path() / "vokmnt_other.ini");
  VOKMNT_INIT(&other, &otherIni);
  VOKMNT_KILL();
  EXPECT_EQ(traceFrom(started), afterFirst);
  EXPECT_EQ(&vok::dict::currentErrors(), &vok::dict::libraryErrors());
  EXPECT_EQ(&vok::dict::currentIni(), &vok::dict::libraryIni());
  EXPECT_EQ(ACCESS_AGENT.errors(), &vok::dict::libraryErrors());
}

}  // namespace
