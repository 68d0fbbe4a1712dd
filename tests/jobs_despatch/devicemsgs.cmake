vok_add_test(jobs.despatch.DeviceMsgQueue device_msg_queue_test.cpp LIBS ${VOK_DESPATCH_TEST_LIBS})
vok_add_test(jobs.despatch.DeviceMsgOperator device_msg_operator_test.cpp LIBS ${VOK_DESPATCH_TEST_LIBS})
vok_add_test(jobs.despatch.DeviceMsgClear device_msg_clear_test.cpp LIBS ${VOK_DESPATCH_TEST_LIBS})
