#pragma once
// The body of every portal program (vok2web, kalt2web): one or more portals in one
// process, each on its local socket behind the front server (vokfront, the same body
// with `front`), on the service skeleton like every background program.
// "/iss", "/is" and "/rs" install (and start) or remove its systemd unit; "/exe" or no
// switch runs it in the foreground (one copy per machine) until SIGTERM or SIGINT. Each
// request writes one line to standard output (port, the client's address, method, path:
// never a query or a form value) unless "/silent"; the start, the stop and a port that cannot be opened go
// to the program's daily log. Run by hand on a display, it shows its window with the
// requests, newest first.
//
// The database: the ODBC connection string in VOK_DB_CONNECTION (kept off the command
// line), else "varno.ini" of the program's folder. Options: each portal's port option
// and --listen ADDRESS override the settings (for the front, where it listens; for a
// portal's program, it then listens there itself in plain HTTP, without the front); the
// network trace switches are taken and ignored. The sockets and the front's
// configuration live in $VOK_FRONT_DIR, else "front" in the program's folder. A port that cannot be opened
// ends the program with status 1: a portal nobody can reach is no use.
#include <functional>
#include <string>
#include <vector>

#include "platform/service/service_identity.h"
#include "platform/web/routes.h"
#include "platform/web/site.h"

namespace vok::portal {

struct ServedPortal {
  std::string portOption;  // "--client-port": overrides the port setting
  std::function<web::SiteSettings()> site;
  std::function<web::Routes()> routes;
};

struct PortalProgram {
  service::ServiceIdentity identity;
  std::string name;        // in the log file's name and the program's messages
  std::string windowText;  // the window's first line, before "started at"
  std::vector<ServedPortal> portals;
  // The front server's program (vokfront): it serves no page but runs nginx before the
  // portals (platform/web/front_server.h), listening where their settings and options
  // say, on to the sockets the portals' programs listen on.
  bool front = false;
};

int runPortalProgram(const PortalProgram& program, int argc, char** argv);

}  // namespace vok::portal
