// The matching rule of refresh lists, case by case.
#include "platform/net/refresh_match.h"

#include <gtest/gtest.h>

using vok::net::refreshMatches;

// Runs refreshMatches over pairs of lists. One shared name is enough, in any position, but it must
// be whole and have its bar on both sides: INV_FOJ does not match INV. An empty or blank received
// list, or an empty watched list, counts as a match.
TEST(RefreshMatch, ByCase) {
  struct Case {
    const char* received;
    const char* watched;
    bool matches;
  } cases[] = {
      {"|INV_FOJ|", "|INV|INV_FOJ|INV_DRIV|", true},
      {"|INV_FOJ|", "|INV|", false},
      {"|INV|", "|INV_FOJ|", false},
      {"|INV|INV_FOJ|", "|INV_DRIV|INV|", true},
      {"|SYSUSER|BRANCHES|", "|SYSUSER|", true},
      {"|BRANCHES|", "|SYSUSER|", false},
      {"", "|SYSUSER|", true},
      {"   ", "|SYSUSER|", true},
      {"|INV|", "", true},
      {"INV|", "|INV|", false},
      {"SYSUSER", "|SYSUSER|", false},
      {"||", "|INV|", false},
      {"|INV", "|INV|", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(refreshMatches(c.received, c.watched), c.matches) << c.received << " / " << c.watched;
}
