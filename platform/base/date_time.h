#pragma once
// Dates and times as the records store them: see date.h and clock_time.h.

#include "platform/base/clock_time.h"
#include "platform/base/date.h"
