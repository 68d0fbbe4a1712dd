#pragma once
// Who is told when a connection's transaction has ended (committed or undone), for the
// layers above the data kit: the window runtime then shows the messages it held while
// the thread's transaction was open (see ui/message_window.h), unless the server undid
// that transaction as a deadlock's victim (Connection::undoneBy): what was held for it
// belongs to a try that did not happen.
namespace vok::db {

using TransactionEnded = void (*)();
// Process-wide; null: nobody. Returns the previous one. Called on the thread whose
// connection ended its transaction.
TransactionEnded setTransactionEndObserver(TransactionEnded observer);

}  // namespace vok::db
