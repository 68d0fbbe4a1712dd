vok_add_test(jobs.despatch.JobActions job_action_windows_test.cpp LIBS ${VOK_DESPATCH_TEST_LIBS})
