#pragma once
// Moved to jobs/despatch/logons/logon_records.h; this name stays only while code written before the
// move still includes it. Include the new path.
#include "jobs/despatch/logons/logon_records.h"
