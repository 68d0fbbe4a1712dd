// vokfront: the front server (nginx) before the three portals, the only process that
// faces clients; it listens where the portals' settings say (--client-port N,
// --agent-port N, --booking-port N and --listen ADDRESS override them) and hands each
// request, read whole, to its portal's local socket. See portal_program.h.
#include "web/agent/agent_pages.h"
#include "web/booking/booking_pages.h"
#include "web/portal/portal_pages.h"
#include "web/program/portal_program.h"

int main(int argc, char** argv) {
  using namespace vok::portal;
  PortalProgram program{{"vokfront", "vokfront", "vok web portals front server (nginx)"},
                        "vokfront",
                        "vokfront front server",
                        {{"--client-port", clientSite, nullptr},
                         {"--agent-port", agentSite, nullptr},
                         {"--booking-port", vok::booking::bookingSite, nullptr}}};
  program.front = true;
  // Installed, it starts after the portals it stands before, and binds 80 and 443 as the
  // service's own user.
  program.identity.afterUnits = "vok2web.service kalt2web.service";
  program.identity.bindsLowPorts = true;
  return runPortalProgram(program, argc, argv);
}
