#pragma once
// ChangeCUSTFILEcode: the window "Change Client  Code" (menu "Master Files" > "Change
// Client Code") that renames a client: the operator names an existing client and a code
// no client has, and the code is rewritten in the client row and in every table that
// holds a client's code, in one database transaction: either every table carries the
// new code afterwards or none does. Carries the rights "Access" and "Change" (OK).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

void ChangeCUSTFILEcode();
inline void CHANGECUSTFILECODE() { ChangeCUSTFILEcode(); }

// The tables the rename rewrites, in the order it rewrites them, each as its label and
// the column that holds the client's code (client row first).
struct ClientCodeColumn {
  std::string table;    // label, "CUSTCONT"
  std::string sqlName;  // "custcont"
  std::string column;   // "CLIENT_CODE"
};
std::vector<ClientCodeColumn> clientCodeColumns();

// Rewrites `oldCode` as `newCode` in every table of clientCodeColumns(), in one
// transaction; `progress` (may be empty) is told the label of each table before its
// statement, the client row excepted. On a failure everything is rolled back and
// `error` receives why, in plain words. True when committed.
bool renameClientCode(std::string_view oldCode, std::string_view newCode, std::string* error = nullptr,
                      const std::function<void(const std::string& table)>& progress = {});
