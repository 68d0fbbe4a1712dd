#pragma once
// What the job forms of the three portals take over from their look-ups, written once: a
// row id sent back by a list, an address of the address book into one side of a job, a
// suburb of the suburb list into a field; and a field drawn beside the one before it.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/web/form_engine.h"

namespace vok::portal {

// A row id a page or a look-up list sent back: up to ten digits (blanks around them
// allowed) naming a row id from 1 to 4294967295; nullopt for anything else, so a larger
// number never wraps round to another row.
std::optional<std::uint32_t> rowIdOf(std::string_view text);

// The field drawn beside the one before it (a row of two fields).
web::FormField beside(web::FormField f);

// A side of a job: where it is picked up and where it goes.
enum class JobSide { Pickup, Delivery };

// Which address-book rows a portal takes over: the account's own alone, or also the ones
// every client may use (no client code); and whether the last address line comes with
// them (else it stays as typed).
struct AddressTakeOver {
  bool sharedAddresses = false;
  bool lastLine = true;
};

// The address-book row `key` (its row id) of the account the form was opened under
// (FormCall::scope, never the session's latest: another tab may have chosen another
// account meanwhile), or a shared one when the portal takes those, into the company,
// address lines and suburb of the job's side; false, and nothing changed, when there is
// none the form may use. A row taken is left in the PUDELADDR buffer (as the code's
// look-up leaves it).
bool takeAddress(web::RequestContext& ctx, web::FormCall& call, std::string_view key, JobSide side,
                 AddressTakeOver how);
// The same by the address's code: the form account's own address of that code first, then
// a shared one when the portal takes those.
bool takeAddressByCode(web::RequestContext& ctx, web::FormCall& call, std::string_view code, JobSide side,
                       AddressTakeOver how);
// The fields of the job's side that an address fills, in form order.
std::vector<web::FieldName> addressFields(JobSide side, AddressTakeOver how);

// A suburb of the suburb list (its row id) into the field `into`; false when the key
// names none.
bool takeSuburb(web::FormCall& call, std::string_view key, const web::FieldName& into);

}  // namespace vok::portal
