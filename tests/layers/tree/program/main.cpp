// A program stands on top: it may include every library.
#include "accounts/invoice.h"
#include "warehouse/stock.h"

int main() { return invoiceTotal(Window{}) + stockOnHand(Window{}); }
