// kalt2web: the booking portal (--port N overrides its setting); see portal_program.h.
// Its own unit and lock, so that it runs beside vok2web on one machine.
#include "web/booking/booking_pages.h"
#include "web/program/portal_program.h"

int main(int argc, char** argv) {
  using namespace vok::portal;
  const PortalProgram program{{"kalt2web", "kalt2web", "VarnoVok2web booking portal"},
                              "kalt2web",
                              "kalt Web Server interface",
                              {{"--port", vok::booking::bookingSite, vok::booking::bookingRoutes}}};
  return runPortalProgram(program, argc, argv);
}
