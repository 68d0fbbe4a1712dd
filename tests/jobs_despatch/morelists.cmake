# The client and driver job lists and the bulk move to accounts, on the real server.
vok_add_test(jobs.despatch.ClientJobsList client_jobs_list_test.cpp LIBS ${VOK_DESPATCH_TEST_LIBS})
vok_add_test(jobs.despatch.DriverJobsList driver_jobs_list_test.cpp LIBS ${VOK_DESPATCH_TEST_LIBS})
vok_add_test(jobs.despatch.BulkMove bulk_move_test.cpp LIBS ${VOK_DESPATCH_TEST_LIBS})
vok_add_test(jobs.despatch.QuoteStatus quote_status_test.cpp LIBS ${VOK_DESPATCH_TEST_LIBS})
