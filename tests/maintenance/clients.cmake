vok_add_test(maintenance.clients.ClientList clients_list_test.cpp LIBS ${VOK_MAINT_TEST_LIBS})
vok_add_test(maintenance.clients.ClientForm clients_form_test.cpp LIBS ${VOK_MAINT_TEST_LIBS})
