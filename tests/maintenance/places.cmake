# Locations, kilometre grid, addresses and time zones on the real server.
vok_add_test(maintenance.places.Locations places_locations_test.cpp LIBS ${VOK_MAINT_TEST_LIBS})
vok_add_test(maintenance.places.Kilometres places_kilometres_test.cpp LIBS ${VOK_MAINT_TEST_LIBS})
vok_add_test(maintenance.places.Addresses places_addresses_test.cpp LIBS ${VOK_MAINT_TEST_LIBS})
vok_add_test(maintenance.places.TimeZones places_time_zones_test.cpp LIBS ${VOK_MAINT_TEST_LIBS})
