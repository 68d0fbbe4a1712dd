# The invoice and statement run, its layouts, the stored invoice PDFs and the site
# edition's documents (in vokrep, which the desktop menu reaches by procedure name).
target_sources(vokrep PRIVATE
  invoicing/invoice_archive.cpp
  invoicing/invoice_billing.cpp
  invoicing/invoice_document.cpp
  invoicing/invoice_email.cpp
  invoicing/invoice_layouts.cpp
  invoicing/invoice_report.cpp
  invoicing/invoice_recreation.cpp
  invoicing/invoice_run.cpp
  invoicing/invoice_run_window.cpp
  invoicing/invoice_jobs_file.cpp
  invoicing/csv_text.cpp
  invoicing/recreate_invoice_window.cpp
  invoicing/invoice_sections.cpp
  invoicing/site_invoice.cpp
  invoicing/site_invoice_window.cpp
  invoicing/statement_number.cpp
  invoicing/stored_invoice_email.cpp
  invoicing/stored_invoice_email_window.cpp)
target_link_libraries(vokrep PUBLIC vok_mail)
