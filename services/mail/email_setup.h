#pragma once
// Loads the SMTP settings and the default sender into the calling thread's e-mail block
// (`GLO.DOMAINNAME`, `GLO.EMAILSERVER`, `GLO.EMAILPORT`, `GLO.EMAILFROM`, `GLO.EMAILTO`),
// adding every missing setting row (with "PDF-Folder") to `SYSTABLE` with its default.
// Reports nothing.
void EMAIL_SETUP();
