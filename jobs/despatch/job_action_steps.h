#pragma once
// Moved to jobs/despatch/jobactions/job_action_steps.h; this name stays only while code written before the
// move still includes it. Include the new path.
#include "jobs/despatch/jobactions/job_action_steps.h"
