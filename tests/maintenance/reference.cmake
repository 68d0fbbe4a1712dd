# The maintenance library's start and stop, and the reference tables' lists and forms.
vok_add_test(maintenance.library.VokmntStart reference_library_start_test.cpp LIBS ${VOK_MAINT_TEST_LIBS})
vok_add_test(maintenance.reference.ReferenceTables reference_tables_test.cpp LIBS ${VOK_MAINT_TEST_LIBS})
