vok_add_test(maintenance.pjobmaint.PermanentJobs pjobmaint_pjobs_test.cpp LIBS ${VOK_MAINT_TEST_LIBS})
vok_add_test(maintenance.pjobmaint.Complaints pjobmaint_complaints_test.cpp LIBS ${VOK_MAINT_TEST_LIBS})
vok_add_test(maintenance.pjobmaint.PeriodSummaries pjobmaint_summaries_test.cpp LIBS ${VOK_MAINT_TEST_LIBS})
