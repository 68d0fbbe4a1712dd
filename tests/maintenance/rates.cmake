# Client charge rates and weight breaks, driver cost rates, leg-specific client rates.
vok_add_test(maintenance.rates.ClientRates rates_client_rates_test.cpp LIBS ${VOK_MAINT_TEST_LIBS})
vok_add_test(maintenance.rates.DriverRates rates_driver_rates_test.cpp LIBS ${VOK_MAINT_TEST_LIBS})
vok_add_test(maintenance.rates.LegRates rates_leg_rates_test.cpp LIBS ${VOK_MAINT_TEST_LIBS})
