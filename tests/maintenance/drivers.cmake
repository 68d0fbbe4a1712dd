vok_add_test(maintenance.drivers.DriverList drivers_list_test.cpp LIBS ${VOK_MAINT_TEST_LIBS})
vok_add_test(maintenance.drivers.DriverForm drivers_form_test.cpp LIBS ${VOK_MAINT_TEST_LIBS})
