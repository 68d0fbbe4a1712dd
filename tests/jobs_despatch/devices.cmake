vok_add_test(jobs.despatch.DeviceTimeOffset device_time_offset_test.cpp LIBS ${VOK_DESPATCH_TEST_LIBS})
vok_add_test(jobs.despatch.DeviceServerWatch device_server_watch_test.cpp LIBS ${VOK_DESPATCH_TEST_LIBS})
vok_add_test(jobs.despatch.DeviceSoftwareCheck device_software_check_test.cpp LIBS ${VOK_DESPATCH_TEST_LIBS})
