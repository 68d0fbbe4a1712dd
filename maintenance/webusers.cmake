# Web users of the portals, their client accounts and the audit of their changes.
target_sources(vokmnt PRIVATE
  webusers/webuser_audit.cpp
  webusers/webuser_form.cpp
  webusers/webuser_list.cpp)
