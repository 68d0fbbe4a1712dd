vok_add_test(maintenance.clientaudit.ClientAudit clientaudit_audit_test.cpp LIBS ${VOK_MAINT_TEST_LIBS})
vok_add_test(maintenance.clientaudit.CodeChange clientaudit_code_change_test.cpp LIBS ${VOK_MAINT_TEST_LIBS})
vok_add_test(maintenance.clientaudit.ClientDelete clientaudit_delete_test.cpp LIBS ${VOK_MAINT_TEST_LIBS})
