#pragma once
// Moved to jobs/despatch/devices/device_server_watch.h; this name stays only while code written before the
// move still includes it. Include the new path.
#include "jobs/despatch/devices/device_server_watch.h"
