#pragma once
// The rows one invoice/statement document lists, read before its pages are printed.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "accounts/invoicing/invoice_document.h"

namespace vok::invoicing {

struct InvoiceDocument::Job {
  std::uint32_t jobNo = 0;
  Date date;
  bool cash = false, quoted = false;
  std::string fromLoc, toLoc, fromDet1, toDet1, reference, conNote, service, comment;
  long items = 0;
  Decimal weight, cubic, charge, gst, fuel, toll, legChg;
  Time wait, hire;
};

struct InvoiceLeg {
  std::string toLoc, toDet1, service;
  long items = 0;
  Decimal weight, cubic, legChg;
  Time wait, hire;
};

// An open receipt, credit note or journal with the GST credit of its allocations.
struct InvoicePayment {
  Date date;
  std::string type, reference;
  Decimal amount, gstCredit;
};

struct InvoiceWarehouseCharge {
  std::uint32_t id = 0;
  Date date;
  std::string service, descr;
  Decimal amount, gst;
};

struct InvoiceDocument::Loaded {
  std::vector<Job> jobs;
  std::map<std::uint32_t, std::vector<InvoiceLeg>> legs;
  std::map<std::uint32_t, std::vector<std::string>> extras;
  std::map<std::uint32_t, std::vector<std::pair<std::string, std::string>>> containers;
  std::vector<InvoicePayment> payments;
  std::vector<InvoiceWarehouseCharge> charges;
};

}  // namespace vok::invoicing
