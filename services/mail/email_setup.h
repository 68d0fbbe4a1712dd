#pragma once
// Loads the SMTP settings, the default sender and the PDF folder into the calling
// thread's e-mail block (`GLO.DOMAINNAME`, `GLO.EMAILSERVER`, `GLO.EMAILPORT`,
// `GLO.EMAILFROM`, `GLO.EMAILTO`, `GLO.PDF_FOLDER`), adding every missing setting row
// to `SYSTABLE` with its default. Reports nothing.
void EMAIL_SETUP();
