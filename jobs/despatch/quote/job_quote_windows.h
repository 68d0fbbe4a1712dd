#pragma once
// The quick price of a job that is not booked (vokinv).

// "Job Quote" (exported as JOBQUOTE): the operator enters a client, a date, the pick-up
// and delivery suburbs, a service and the goods, and "Calculate Charge" prices them with
// the client's rates into the thread's INV buffer. Nothing is written to the database;
// OK prices again and leaves the window open. Started from the desktop on a thread of
// its own.
void JobQuote();
inline void JOBQUOTE() { JobQuote(); }
