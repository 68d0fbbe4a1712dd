#pragma once
// Named record counters (`COUNTERS`) and the pool of numbers given back for reuse
// (`UNUSED_NUM_POOL`).
#include <cstdint>
#include <string>
#include <string_view>

// The next number of the counter: the lowest pooled number while the pool is on
// (`GLO.USE_NUM_POOL` not 'N'), else the counter advanced by one (a new counter starts
// at 1). 0 when no number could be had; the user has been told, and the caller must
// not save a record with it. Safe across threads and programs: the rows are locked
// from their read to the end of the transaction.
std::uint32_t GET_NEXT_NUMBER(std::string_view counterName);

// The same number, for a run that tells its operator itself (one message per record it
// could not make): nothing is shown; 0 when no number could be had, and `why` then says
// what went wrong where numbering knows it (a statement the server refused with its
// words, a missing counter), else it is empty.
std::uint32_t GetNextNumberTelling(std::string_view counterName, std::string& why);

// Gives a number back to the counter's pool; tells the user when it cannot be stored.
void SET_UNUSED_NUMBER(std::string_view counterName, std::uint32_t number);

// The next number of a named counter for the portal and the import services: the row
// advanced by one under its row lock, no pool, never a new counter. 0 when no number
// could be had (the caller may try once more). Runs in a transaction of its own, or
// under a savepoint inside the caller's, so a job written in the same transaction as
// its number never shares that number.
std::uint32_t GetNextCounterNumber(std::string_view counterName);

// The first of `count` consecutive numbers of the counter, taken at once as
// GetNextCounterNumber takes one (an import numbering the jobs of one file); 0 when
// they could not be had.
std::uint32_t GetNextCounterNumbers(std::string_view counterName, std::uint32_t count);

// Advances the named counter by one inside the caller's open transaction, in one
// statement: the counter's row lock is taken there and held until the caller commits or
// rolls back, and the number is left as the connection's LAST_INSERT_ID(), so the
// caller's next statement writes it (`VALUES (LAST_INSERT_ID(), ...)`) without reading
// it first. The lock is then held for that statement and the commit alone. The same row
// GET_NEXT_NUMBER and GetNextCounterNumber lock and advance, so numbers taken here and
// there never meet (the pool is not used). False when no transaction is open, the
// counter does not exist or is full, or the statement failed (error() of the thread's
// connection says why); the caller must then roll its transaction back.
bool AdvanceCounterForNextStatement(std::string_view counterName);
