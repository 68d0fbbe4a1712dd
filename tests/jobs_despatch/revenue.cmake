# Revenue split among drivers and the orphaned job-driver clean-up.
vok_add_test(jobs.despatch.RevenueSplit revenue_split_test.cpp LIBS ${VOK_DESPATCH_TEST_LIBS})
vok_add_test(jobs.despatch.RevenueCleanup revenue_cleanup_test.cpp LIBS ${VOK_DESPATCH_TEST_LIBS})
