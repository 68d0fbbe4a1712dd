# The invoice and statement run, its layouts, the stored invoice PDFs and the site
# edition's documents (in vokrep, which the desktop menu reaches by procedure name).
target_sources(vokrep PRIVATE
  invoicing/invoice_archive.cpp
  invoicing/invoice_billing.cpp
  invoicing/invoice_document.cpp
  invoicing/invoice_email.cpp
  invoicing/invoice_layouts.cpp
  invoicing/invoice_report.cpp
  invoicing/invoice_run.cpp
  invoicing/invoice_sections.cpp
  invoicing/statement_number.cpp)
target_link_libraries(vokrep PUBLIC vok_mail)
