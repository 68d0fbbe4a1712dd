# The site edition's despatch and client documents (in vokrep).
target_sources(vokrep PRIVATE
  site_documents/account_activity.cpp
  site_documents/account_activity_window.cpp
  site_documents/client_pre_alert.cpp
  site_documents/client_pre_alert_window.cpp
  site_documents/delivery_note.cpp
  site_documents/driver_run_docs_window.cpp
  site_documents/driver_run_sheet.cpp
  site_documents/job_block.cpp)
