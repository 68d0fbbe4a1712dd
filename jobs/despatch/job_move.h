#pragma once
// Moved to jobs/despatch/joblists/job_move.h; this name stays only while code written before the
// move still includes it. Include the new path.
#include "jobs/despatch/joblists/job_move.h"
