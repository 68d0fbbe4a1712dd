#pragma once
// "voksql --grab FOLDER": a short tour of the program for people to look at. It logs in
// (the operator and password handed to the program), and saves pictures of the login
// window (1-login.png), the frame (2-frame.png), the frame with its "Working" menu open
// (3-frame-menu.png), the jobs list with the jobs in operations (4-jobs-list.png) and
// the standard job form showing the newest booked job (5-job-form.png); then it closes
// the program.
#include "desktop/program/renderer.h"

namespace vok::qt {
class QtRenderer;
}

namespace vok::desktop {

void startGrabTour(qt::QtRenderer& renderer, const RendererOptions& options);

}  // namespace vok::desktop
