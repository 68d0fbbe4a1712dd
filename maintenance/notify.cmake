# Milestone notification rules, predefined e-mail messages and partner XML notification
# addresses.
target_sources(vokmnt PRIVATE
  notify/notify_lookups.cpp
  notify/notification_rules.cpp
  notify/email_templates.cpp
  notify/partner_addresses.cpp)
