// The job library's start and stop: a stop before any start still stops the libraries
// it depends on and leaves the start free; the first start does the work and starts
// its dependencies; later starts and stops change nothing, whatever objects they bring.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "accounts/receivables/vokpcj.h"
#include "dictionary/library/library_chain.h"
#include "dictionary/library/vokglob.h"
#include "dictionary/tables/inv.h"
#include "jobs/library/vokinv.h"
#include "platform/base/error_object.h"
#include "platform/base/ini_file.h"

namespace {

std::vector<std::string> traceFrom(std::size_t first) {
  const auto all = vok::dict::libraryTrace();
  return {all.begin() + static_cast<std::ptrdiff_t>(std::min(first, all.size())), all.end()};
}

TEST(JobLibraryStart, FirstCallDoesTheWorkAndLaterCallsReturnAtOnce) {
  // Stopped before it ever started: the dependencies' stops run once from here.
  VOKINV_KILL();
  VOKINV_KILL();
  EXPECT_EQ(traceFrom(0), (std::vector<std::string>{"VOKINV:KILL", "VOKGLOB:KILL", "VOKREP:KILL",
                                                    "VOKOTHER:KILL", "VOKWH:KILL"}));

  // The receivables library starts the job library first, with its objects.
  // The libraries keep references to these until the process ends.
  static vok::ErrorManager first, second;
  static vok::IniFile firstIni(std::filesystem::temp_directory_path() / "vokinv_first.ini");
  static vok::IniFile secondIni(std::filesystem::temp_directory_path() / "vokinv_second.ini");
  const std::size_t started = vok::dict::libraryTrace().size();
  VOKPCJ_INIT(&first, &firstIni);
  const auto afterFirst = traceFrom(started);
  ASSERT_FALSE(afterFirst.empty());
  EXPECT_EQ(afterFirst.front(), "VOKPCJ:INIT");
  EXPECT_EQ(std::count(afterFirst.begin(), afterFirst.end(), "VOKINV:INIT"), 1);
  EXPECT_EQ(&vok::dict::currentErrors(), &first);
  EXPECT_EQ(&vok::dict::currentIni(), &firstIni);
  EXPECT_EQ(ACCESS_INV.errors(), &first) << "the calling thread's tables report to the caller's object";

  // The desktop's own call with other objects changes nothing.
  VOKINV_INIT(&second, &secondIni);
  VOKINV_INIT(nullptr, nullptr);
  EXPECT_EQ(traceFrom(started), afterFirst);
  EXPECT_EQ(&vok::dict::currentErrors(), &first);
  EXPECT_EQ(&vok::dict::currentIni(), &firstIni);
  EXPECT_EQ(ACCESS_INV.errors(), &first);
}

}  // namespace
