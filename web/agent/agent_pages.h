#pragma once
// The agent portal's job pages: the job selection (Agent_JobSelection), the agent's job
// list (Agent_BrowseINV), the job form (Agent_UpdateINV) and the two lists inside it,
// the job's shipment lines (BrowseINV_DETAIL) and pack IDs (Agent_ViewPACKID). Every
// page needs an agent's login and shows or touches a job only while its AGENT_CODE is
// the session's agent.
#include "platform/web/routes.h"

namespace vok::agent {

void addAgentJobPages(web::Routes& routes);

// The session's agent ("CurrentAgent", trimmed, in capitals); empty without a login.
std::string sessionAgent(const web::RequestContext& ctx);

}  // namespace vok::agent

namespace vok::portal {

// The agent portal (port 8881): its index, header and login, and the agent's job pages.
web::Routes agentRoutes();

}  // namespace vok::portal
