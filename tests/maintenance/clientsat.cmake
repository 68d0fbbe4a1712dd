# The client's satellite tables: contacts, call history, service discounts, web services
# and cubic conversion exceptions.
vok_add_test(maintenance.clientsat.Contacts clientsat_contacts_test.cpp LIBS ${VOK_MAINT_TEST_LIBS})
vok_add_test(maintenance.clientsat.CallsDiscounts clientsat_calls_discounts_test.cpp LIBS ${VOK_MAINT_TEST_LIBS})
vok_add_test(maintenance.clientsat.WebServicesCubic clientsat_web_cubic_test.cpp LIBS ${VOK_MAINT_TEST_LIBS})
