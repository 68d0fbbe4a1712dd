# Permanent-job scheduling: the run (repeats, two copies at once) and its window.
vok_add_test(jobs.despatch.PjobSchedule pjob_schedule_test.cpp LIBS ${VOK_DESPATCH_TEST_LIBS})

