#pragma once
// The delete of a client, for the client form's delete request (the form never opens
// for it). The client is the row in the thread's CUSTFILE buffer, read by the list.
//
// deleteClient() refuses, with a "Warning", a client that owes or is owed money, has
// jobs other than quotes, or has receivables; otherwise it asks "Confirm Delete" and
// deletes the client row through its relation object together with the client's
// contacts, cancelled jobs, permanent jobs, pick-up and delivery addresses and web-user
// account rows, all in one transaction: when the relation object refuses, nothing is
// deleted. The operator's rights ("Access" and "Update" of "UpdateCUSTFILE") are the
// form's to check before it calls.
#include <string_view>

// The refresh list the form sends once the delete step has run (deleted or declined);
// not after a refusal.
inline constexpr std::string_view kClientDeleteRefreshList =
    "|CUSTFILE|STATES|BRANCHES|CUSTWEBSRV|CUSTWEBSRV|";

enum class ClientDeleteResult {
  Refused,   // a check failed: nothing asked, nothing deleted, no refresh list
  Declined,  // the operator said no, or the delete failed: nothing deleted
  Deleted,   // the client and its dependent rows are gone
};

ClientDeleteResult deleteClient();
