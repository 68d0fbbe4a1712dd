# Milestone notification rules, predefined e-mail messages and partner XML notification
# addresses on the real server.
vok_add_test(maintenance.notify.NotificationRules notify_rules_test.cpp LIBS ${VOK_MAINT_TEST_LIBS})
vok_add_test(maintenance.notify.EmailTemplates notify_email_templates_test.cpp LIBS ${VOK_MAINT_TEST_LIBS})
vok_add_test(maintenance.notify.PartnerAddresses notify_partner_addresses_test.cpp LIBS ${VOK_MAINT_TEST_LIBS})
