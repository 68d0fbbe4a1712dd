/*
 * Gives each thread its own request bytes, starting at 0.
 */
#include "platform/ui/request.h"

thread_local std::uint8_t GLOBALREQUEST = 0;
thread_local std::uint8_t GLOBALRESPONSE = 0;
thread_local std::uint8_t VCRREQUEST = 0;
