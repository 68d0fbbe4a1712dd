#pragma once
// "XML error files": the partner's shipment files that the partner service refused
// (its error folder), for an operator to book by hand. Selecting a file shows five of
// its values, which the operator may change; the button books that file, with the
// changes, through the partner service's own import, and a booked file moves to the
// processed folder. A file that still fails stays in the error folder and the operator
// is told why.
void HALVIK_FAILED_XML();
