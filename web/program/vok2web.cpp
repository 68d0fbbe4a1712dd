// vok2web: the client portal and the agent portal in one process, each on its own port
// (--client-port N and --agent-port N override the settings); see portal_program.h.
#include "web/agent/agent_pages.h"
#include "web/portal/portal_pages.h"
#include "web/program/portal_program.h"

int main(int argc, char** argv) {
  using namespace vok::portal;
  const PortalProgram program{
      {"vok2web", "vok2web", "vok2web"},
      "vok2web",
      "vok2web interface",
      {{"--client-port", clientSite, clientRoutes}, {"--agent-port", agentSite, agentRoutes}}};
  return runPortalProgram(program, argc, argv);
}
