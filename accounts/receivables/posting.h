#pragma once
// Posting and reversal of receivables entries (receipts "CSH", credit notes "C/N",
// credit journals "JNL"): what moves money between an entry, its lines, the client's
// statements and the client's balances.
//
// Each routine is one transaction: the entry, its lines, the statements' outstanding
// amounts and the client's balances commit together or not at all. The client row is
// locked first, then the entry, then the statements (in date order), so two operators
// posting for one client wait for each other instead of mixing. Balances move as
// increments on the locked row; a statement's outstanding amount is worked out again
// from its amount and all its lines. Claims (the pending allocations an entry holds on
// statements) are checked in the posting's own transaction: a statement is never
// allocated more than it owes, an entry never more than it holds.
//
// Nothing here shows a message: a refusal comes back as text, which the caller shows
// once the transaction is over and its locks are gone.
#include <cstdint>
#include <functional>
#include <string>

#include "dictionary/tables/pcjfile.h"
#include "platform/base/date.h"
#include "platform/base/decimal.h"
#include "platform/db/work.h"

namespace vok::pcj {

// What a statement claimed by no entry holds (a SET list of `stmnt`): no entry, nothing
// applied, no time of claiming. Every release of a claim writes it.
inline constexpr const char* kNoClaim = "PCJ_REC_NO = 0, PCJ_AMT_APPLIED = 0.00, PCJ_CLAIMED_AT = 0";

// The unit of work's outcome, with the failed step's own message beside it: shown before
// `message` (which then says that everything was rolled back); empty when the refusal
// needs no more than `message`.
struct Result : db::Outcome {
  std::string stepMessage;
  std::string stepCaption;
};

// The claims of entry `recNo` turned into lines, the statements lowered and the entry
// posted to its client. `entry` is the entry as the operator leaves it: a new entry
// (`adding`) is inserted with it; a changed one writes the fields that differ from
// `opened` (its row as the form read it) except the money, type, client and status,
// which only posting decides. On success `entry` holds the entry as stored and
// `allocated` the total this posting applied. `shown` is the total of the entry's claims
// as its form last showed them: when the claims the posting holds add up to another
// amount (another user replaced one), nothing is posted, the refusal says so, and
// `shown` takes the total they add up to now.
Result postEntry(dict::PCJFILE_Record& entry, bool adding, const dict::PCJFILE_Record* opened,
                 Decimal* allocated = nullptr, Decimal* shown = nullptr);

// Gives every line of entry `recNo` back to its statement and the client, then deletes
// the lines and the entry. Only entries of the current period ("NEW") and future ones
// ("FUT") can be reversed.
Result reverseAndDeleteEntry(std::uint32_t recNo);

// Clears every claim entry `recNo` holds on statements (the operator cancelled), while
// they are this program's: none of another program that holds the entry's lock, none of
// an entry taken over (below). Not done (the server could not be reached, say): the
// claims stay, and `message` tells the operator so.
[[nodiscard]] Result releaseClaims(std::uint32_t recNo);

// Who holds a claim. The connection that makes a claim for an entry holds the entry's
// named lock from then on (setClaim takes it; a connection made again takes it back
// before it goes on); the posting and the release let it go once no claim of the entry
// is left, the form with letGoEntry when it closes, and the server when the program ends
// or its connection dies. A claim whose entry is stored nowhere, written since the server
// last started, and whose lock no connection holds was left by a form that exists no
// more: the next entry that claims the statement takes it without asking. A restart lets
// go of every lock, so a claim written before it is asked about. When another program
// held the lock by the time the connection was made again (it opened the entry meanwhile),
// the entry is taken over: the thread's notice hears so at once, its other reads go on,
// and until letGoEntry its postings and claims do nothing and say so (kTakenOver), and
// its release leaves the claims to that program. A release lets go only of claims whose
// entry's lock is this connection's or nobody's.
void letGoEntry(std::uint32_t recNo);

inline constexpr const char* kTakenOver =
    "The connection to the database server was lost, and meanwhile another user opened this entry and "
    "took over its allocations to statements. Nothing more of this entry can be allocated or saved here, "
    "and its allocations stay with the other user: please close it with Cancel.";
inline constexpr const char* kOpenElsewhere =
    "This entry is open in another program, which holds its allocations to statements. Nothing was "
    "changed.";

// Whether entry `recNo` was taken over (above).
bool takenOver(std::uint32_t recNo);
// Who hears, on this thread, that an entry was taken over: called once, as soon as the
// connection made again finds its lock another's, before the statement that made it runs.
// Returns the previous one.
using TakenOverNotice = std::function<void(std::uint32_t recNo)>;
TakenOverNotice setTakenOverNotice(TakenOverNotice notice);

// The part of `amount` not on a line of entry `recNo`.
Decimal unallocatedOf(std::uint32_t recNo, const Decimal& amount);

// The total that entry `recNo` claims on statements, not yet posted.
Decimal claimedBy(std::uint32_t recNo);

// Sets the claim of entry `recNo` on the statement of `client` dated `statementDate` to
// `wanted`, cut to what the statement still owes and to what the entry has left (its
// amount, less its lines and its claims on other statements). An amount of zero
// withdraws the claim. `entryAmount` is the entry's amount while it is not stored yet.
// The statement may carry another entry's claim: that is replaced only when `replace`
// names that entry, or when the claim was left by a form that exists no more (above);
// otherwise the result is not done and `heldBy` names it.
struct ClaimResult : Result {
  std::uint32_t heldBy = 0;
  Decimal stored;       // the claim as written
  Decimal outstanding;  // what the statement owes, from its lines
};
ClaimResult setClaim(std::uint32_t recNo, const std::string& client, Date statementDate,
                     const Decimal& wanted, const Decimal& entryAmount, std::uint32_t replace = 0);

// The GST credit of a line of `amount` on a statement dated `statementDate` with
// `gstCharged` GST: amount × rate ÷ (100 + rate) at the control record's rate for the
// date, to the cent, never more than `gstLeft` (the statement's GST not yet credited).
Decimal gstCreditOf(const Decimal& amount, Date statementDate, const Decimal& gstCharged,
                    const Decimal& gstLeft);

}  // namespace vok::pcj
