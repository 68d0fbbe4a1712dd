# The job lists: the shared columns and the main list's selection, the move between
# operations and accounts, and the main jobs list window.
vok_add_test(jobs.despatch.JobListCommon job_list_common_test.cpp LIBS ${VOK_DESPATCH_TEST_LIBS})
vok_add_test(jobs.despatch.JobMove job_move_test.cpp LIBS ${VOK_DESPATCH_TEST_LIBS})
vok_add_test(jobs.despatch.JobListMain job_list_main_test.cpp LIBS ${VOK_DESPATCH_TEST_LIBS})
