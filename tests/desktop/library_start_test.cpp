// The desktop starts its libraries in its fixed order, each once, every library first
// starting those it depends on; it stops them in the same order, again each once.
#include "desktop/startup/library_start.h"

#include <gtest/gtest.h>

#include "dictionary/library/library_chain.h"
#include "platform/base/error_object.h"

TEST(LibraryStart, StartsAndStopsEachLibraryOnceInTheDesktopOrder) {
  vok::ErrorManager errors;
  vok::desktop::startLibraries(&errors, nullptr);
  vok::desktop::startLibraries(&errors, nullptr);  // a second start does nothing
  vok::desktop::stopLibraries();
  vok::desktop::stopLibraries();
  const std::vector<std::string> expected = {
      "VOKGLOB:INIT", "VOKREP:INIT", "VOKX:INIT",         "VOKPCJ:INIT",  "VOKINV:INIT", "VOKOTHER:INIT",
      "VOKWH:INIT",   "VOKMNT:INIT", "VOKDBSUPDATE:INIT", "VOKGLOB:KILL", "VOKREP:KILL", "VOKX:KILL",
      "VOKPCJ:KILL",  "VOKINV:KILL", "VOKOTHER:KILL",     "VOKWH:KILL",   "VOKMNT:KILL", "VOKDBSUPDATE:KILL"};
  EXPECT_EQ(vok::dict::libraryTrace(), expected);
  vok::ErrorManager::setCurrent(nullptr);
}
