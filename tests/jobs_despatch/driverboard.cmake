# The driver jobs board: its filters, late-job rule and buttons on the real server.
vok_add_test(jobs.despatch.DriverBoard driver_board_test.cpp LIBS ${VOK_DESPATCH_TEST_LIBS})
