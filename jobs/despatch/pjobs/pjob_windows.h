#pragma once
// "Schedule Permanent Jobs" (vokinv), started from the desktop menu on a thread of its
// own: the operator picks a weekday and the date its permanent jobs get; OK books them
// and closes the window, Cancel closes it without change.
void PjobsScheduleSel();
