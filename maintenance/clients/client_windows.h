#pragma once
// The client file: the list of clients and the client form, the door to a client's
// satellite windows. Each procedure reads GLOBALREQUEST and leaves GLOBALRESPONSE; the
// form works on the calling thread's CUSTFILE buffer.
#include <cstdint>
#include <string>
#include <string_view>

// "Client File": active, inactive or all clients.
void BrowseCUSTFILE();
void BROWSECUSTFILE();
// One client (insert, change, view or delete); rights "UpdateCUSTFILE".
void UpdateCUSTFILE();

namespace vok::maint {

// What the client form sends after a write or a delete.
inline constexpr const char* kClientRefreshList = "|CUSTFILE|STATES|BRANCHES|CUSTWEBSRV|CUSTWEBSRV|";

// GET_NUMBER_OF_RECORDS: the clients of a status choice ("Active", "Inactive", "All");
// 0 when the count cannot be read.
std::int32_t countClients(std::string_view statusChoice);

// A client code holds only 'A'-'Z', '0'-'9', '_' and '-' (trailing blanks ignored).
bool validClientCode(std::string_view code);

// The folder proposed for client `code` from a root and a sub-folder setting: blank
// without a root, root\code without a sub-folder, root\code\sub otherwise.
std::string defaultClientFolder(std::string_view root, std::string_view code, std::string_view sub);

}  // namespace vok::maint
