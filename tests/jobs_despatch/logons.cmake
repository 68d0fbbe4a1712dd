# Drivers' daily log-on records: the selection and the log-on writes, the list with its
# form, and the drivers board.
vok_add_test(jobs.despatch.LogonRecords logon_records_test.cpp LIBS ${VOK_DESPATCH_TEST_LIBS})
vok_add_test(jobs.despatch.LogonWindows logon_windows_test.cpp LIBS ${VOK_DESPATCH_TEST_LIBS})
