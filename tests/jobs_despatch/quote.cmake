# The quick job quote, and the job library's start and stop.
vok_add_test(jobs.despatch.JobQuote job_quote_window_test.cpp LIBS ${VOK_DESPATCH_TEST_LIBS})
vok_add_test(jobs.despatch.JobLibraryStart job_library_start_test.cpp LIBS ${VOK_DESPATCH_TEST_LIBS} vokpcj)
