vok_add_test(jobs.despatch.BoardSelection board_selection_test.cpp LIBS ${VOK_DESPATCH_TEST_LIBS})
vok_add_test(jobs.despatch.BoardUnallocated board_unallocated_test.cpp LIBS ${VOK_DESPATCH_TEST_LIBS})
vok_add_test(jobs.despatch.Allocation allocation_windows_test.cpp LIBS ${VOK_DESPATCH_TEST_LIBS})
vok_add_test(jobs.despatch.SiteBoards site_boards_test.cpp LIBS ${VOK_DESPATCH_TEST_LIBS})
