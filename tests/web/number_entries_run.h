#pragma once
// The number entries' browser run (tests/web/number_entries_browser.py), made by each
// portal's test against its own site: the quantities typed key by key at a phone's width
// and a desktop's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/web/portal_server.h"
#include "tests/web/browser_script.h"
#include "tests/web/front_run.h"

namespace vok::test {

// Serves the site on a free loopback port and runs the script for `portal` with the
// login (and, for the agent, the job) in `args`; then every picture the run takes is
// there (a portal whose totals are typed also pictures its refused Saves).
inline void runNumberEntries(web::SiteSettings site, web::Routes routes, const std::string& portal,
                             const std::vector<std::string>& args, bool typedSave) {
  const char* source = std::getenv("VOK_TEST_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  site.port = 0;
  site.listenAddress = "127.0.0.1";
  test::FrontedPortal server(std::move(site), std::move(routes));
  ASSERT_TRUE(server.ok()) << server.problem();
  const std::string shots = std::filesystem::absolute("web-screenshots").string();
  std::vector<std::string> command{"/usr/bin/python3",
                                   std::string(source) + "/tests/web/number_entries_browser.py",
                                   std::to_string(server.port()), shots, portal};
  command.insert(command.end(), args.begin(), args.end());
  EXPECT_EQ(runProgram(command), 0);
  std::vector<std::string> pictures{"phone", "desktop"};
  if (typedSave)
    pictures.insert(pictures.end(), {"saved-phone", "saved-desktop", "long-phone", "long-desktop"});
  for (const auto& name : pictures) {
    const std::string file = shots + "/number-entries-" + portal + "-" + name + ".png";
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
  }
}

}  // namespace vok::test
