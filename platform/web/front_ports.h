#pragma once
// Whether the front's ports are free for nginx, and whether nginx holds them: the
// kernel's own tables, not an answer on the port (another program may answer there).
#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/web/front_config.h"

namespace vok::web {

// Why nginx could not listen at the site's address and port (bound here as nginx binds
// it), naming the port: blank when it can, or when the address is a host name.
std::string frontPortProblem(const FrontSite& site);
// Whether process `pid` itself listens at every site's address and port.
bool holdsEveryPort(pid_t pid, const std::vector<FrontSite>& sites);

}  // namespace vok::web
