#pragma once
// Moved to jobs/despatch/joblists/job_list_windows.h; this name stays only while code written before the
// move still includes it. Include the new path.
#include "jobs/despatch/joblists/job_list_windows.h"
