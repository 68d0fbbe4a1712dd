# The control record, branches, counters and system parameters on the real server.
vok_add_test(maintenance.system.ControlRecord system_control_test.cpp LIBS ${VOK_MAINT_TEST_LIBS})
vok_add_test(maintenance.system.Branches system_branches_test.cpp LIBS ${VOK_MAINT_TEST_LIBS})
vok_add_test(maintenance.system.Counters system_counters_test.cpp LIBS ${VOK_MAINT_TEST_LIBS})
vok_add_test(maintenance.system.Parameters system_parameters_test.cpp LIBS ${VOK_MAINT_TEST_LIBS})
