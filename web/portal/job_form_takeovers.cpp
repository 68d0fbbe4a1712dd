/*
 * Copies a row picked in a look-up into the job form being filled in. Both address takers work for
 * the account in call.scope and find a PUDELADDR row, one by row id and one by code. They hand it
 * to fillSide, which writes it into the fields that addressFields lists for that side. A refusal
 * comes before any call.set, so the form then keeps what was typed.
 */
#include "web/portal/job_form_takeovers.h"

#include <string>

#include "dictionary/reads/inv.h"
#include "dictionary/reads/pudeladdr.h"
#include "web/portal/portal_values.h"

namespace vok::portal {

using dict::INV_Record;
using dict::PUDELADDR_Record;

namespace {

std::string_view trimmedBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The address into the side's fields.
void fillSide(web::FormCall& call, const PUDELADDR_Record& address, JobSide side, AddressTakeOver how) {
  const auto fields = addressFields(side, how);
  const std::string values[] = {std::string(address.DET1.clip()), std::string(address.DET2.clip()),
                                std::string(address.DET3.clip()), std::string(address.DET4.clip())};
  // The fields run company, lines, (last line,) suburb.
  for (std::size_t i = 0; i + 1 < fields.size(); ++i) call.set(fields[i], values[i]);
  call.set(fields.back(), address.LOC.clip());
}

// The row is one the session's account may take over.
bool usable(const PUDELADDR_Record& address, const std::string& account, AddressTakeOver how) {
  const std::string owner(address.CLIENT_CODE.clip());
  // A blank client code clips to empty and marks a shared row. The caller must have refused an
  // empty account already, or it would equal that blank owner here.
  return owner == account || (how.sharedAddresses && owner.empty());
}

}  // namespace

std::optional<std::uint32_t> rowIdOf(std::string_view text) {
  text = trimmedBlanks(text);
  // Ten digits at most also keeps stoull from throwing on a number too long for it.
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  const unsigned long long n = std::stoull(std::string(text));
  // 4294967296 has ten digits and passes the length check, but the cast below would turn it into
  // 0.
  if (n == 0 || n > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<std::uint32_t>(n);
}

web::FormField beside(web::FormField f) {
  f.sameRow = true;
  return f;
}

std::vector<web::FieldName> addressFields(JobSide side, AddressTakeOver how) {
  const bool from = side == JobSide::Pickup;
  std::vector<web::FieldName> out{from ? &INV_Record::FR_DET1 : &INV_Record::TO_DET1,
                                  from ? &INV_Record::FR_DET2 : &INV_Record::TO_DET2,
                                  from ? &INV_Record::FR_DET3 : &INV_Record::TO_DET3};
  if (how.lastLine) out.emplace_back(from ? &INV_Record::FR_DET4 : &INV_Record::TO_DET4);
  out.emplace_back(from ? &INV_Record::FR_LOC : &INV_Record::TO_LOC);
  return out;
}

bool takeAddress(web::RequestContext&, web::FormCall& call, std::string_view key, JobSide side,
                 AddressTakeOver how) {
  const std::string& account = call.scope;
  const auto id = rowIdOf(key);
  if (account.empty() || !id) return false;
  // Read into a local record first, so a refused row never reaches the PUDELADDR buffer.
  PUDELADDR_Record address;
  if (!dict::readRow(address, *id).found || !usable(address, account, how)) return false;
  fillSide(call, address, side, how);
  PUDELADDR = address;
  return true;
}

bool takeAddressByCode(web::RequestContext&, web::FormCall& call, std::string_view code, JobSide side,
                       AddressTakeOver how) {
  const std::string& account = call.scope;
  if (account.empty() || code.empty()) return false;
  std::vector<std::string> owners{account};
  // The empty owner comes second, so the account's own address wins over a shared one with the
  // same code.
  if (how.sharedAddresses) owners.emplace_back();
  for (const std::string& client : owners) {
    PUDELADDR = {};
    PUDELADDR.CLIENT_CODE = client;
    PUDELADDR.CODE = std::string(code);
    if (ACCESS_PUDELADDR.tryFetch(PUDELADDR_Record::CLIENT_KEY).done()) {
      fillSide(call, PUDELADDR, side, how);
      return true;
    }
  }
  return false;
}

bool takeSuburb(web::FormCall& call, std::string_view key, const web::FieldName& into) {
  const auto name = locationNamed(key);
  if (name) call.set(into, *name);
  return name.has_value();
}

}  // namespace vok::portal
