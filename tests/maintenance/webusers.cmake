# Web users, their accounts and their audit.
vok_add_test(maintenance.webusers.Accounts webusers_accounts_test.cpp LIBS ${VOK_MAINT_TEST_LIBS})
vok_add_test(maintenance.webusers.Audit webusers_audit_test.cpp LIBS ${VOK_MAINT_TEST_LIBS})
