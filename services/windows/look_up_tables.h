#pragma once
// The look-ups a code field of a form declares (platform/ui/patterns/look_up.h): the
// table a code is checked against and the selection window that offers its codes.
#include "platform/ui/patterns/look_up.h"

namespace vok::svc {

// `keepBuffer`: the client buffer is given back as it was (a client form is open on the
// thread with its client in it).
ui::LookUpTable clientLookUp(bool keepBuffer = false);
ui::LookUpTable serviceLookUp();
ui::LookUpTable locationLookUp();
ui::LookUpTable branchLookUp();
// Drivers by number (current and former ones: a line may name a driver who has left).
ui::LookUpTable driverLookUp();
ui::LookUpTable truckSizeLookUp();

}  // namespace vok::svc
