# Service codes, rate dates, additional job charges and driver pay exceptions.
vok_add_test(maintenance.services.ServiceCodes services_codes_test.cpp LIBS ${VOK_MAINT_TEST_LIBS})
vok_add_test(maintenance.services.DatesAndCharges services_dates_charges_test.cpp LIBS ${VOK_MAINT_TEST_LIBS})
vok_add_test(maintenance.services.PayExceptions services_pay_exceptions_test.cpp LIBS ${VOK_MAINT_TEST_LIBS})
