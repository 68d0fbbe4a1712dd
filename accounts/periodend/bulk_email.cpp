/*
 * Sends one message to each chosen client and counts what went out. sendEmailToClients() checks
 * the right, reads the clients in full, then for each one builds the addresses with
 * recordAddresses() and addContacts(), applies the redirect and sends. A client that fails is
 * noted in failures and the loop goes on, so done says no more than that the clients were read.
 * Subject, text, attachments, sender and server come from the shared GLO block, which must be
 * filled before the call.
 */
#include "accounts/periodend/bulk_email.h"

#include "accounts/periodend/period_end_sql.h"
#include "dictionary/library/glo.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/ui/rights.h"
#include "services/mail/email_send.h"

namespace vok::periodend {

namespace {

void append(std::string& list, const std::string& address) { list += (list.empty() ? "" : ", ") + address; }

// The To and CC of a client's message from its own record.
ClientMail recordAddresses(const std::string& kind, const std::string& activity, const std::string& invoice) {
  ClientMail m;
  if (kind == "All") {
    // With two different addresses, activity goes to To and invoice to CC; when they are equal or
    // one is blank, the client gets a single To and no CC.
    if (!activity.empty() && !invoice.empty() && activity != invoice) {
      m.to = activity;
      m.cc = invoice;
    } else {
      m.to = !activity.empty() ? activity : invoice;
    }
  } else if (kind == "Activity Recipients") {
    m.to = activity;
  } else if (kind == "Invoice Recipients") {
    m.to = invoice;
  }
  return m;
}

bool addContacts(ClientMail& m, const std::string& client, const std::string& kind, std::string& why) {
  std::string sql = "SELECT EMAIL_ADDRESS FROM custcont WHERE CLIENT_CODE = ? AND EMAIL_ADDRESS != ''";
  if (kind == "Activity Recipients") sql += " AND EMAIL_ACTIVITY = 'Y'";
  if (kind == "Invoice Recipients") sql += " AND EMAIL_INVOICE = 'Y'";
  db::Statement st;
  // The order decides who becomes To: when the record gave no address, the first contact by name
  // takes that place and the rest go to CC.
  if (!st.run(sql + " ORDER BY NAME, EMAIL_ADDRESS", {client})) {
    why = "its contacts could not be read: " + db::plainReason(st.error());
    return false;
  }
  while (st.fetch()) {
    const std::string address = textAt(st, "EMAIL_ADDRESS");
    if (m.to.empty())
      m.to = address;
    else
      append(m.cc, address);
  }
  return true;
}

}  // namespace

BulkEmailResult sendEmailToClients(const BulkEmail& in, const ClientProgress& progress) {
  BulkEmailResult r;
  if (!(ui::rightsProvider().allowed("SendEmailToClients") & ui::kAccessRight)) {
    r.message = "You are not allowed to send e-mails to clients.";
    return r;
  }
  std::string from = clip(in.fromCode), to = clip(in.toCode);
  if (to.empty()) to = from;
  std::string sql =
      "SELECT CLIENT_CODE, NAME, EMAIL_ACTIVITY_TO_ADDRESS, EMAIL_INVOICE_TO_ADDRESS FROM custfile";
  std::vector<db::Param> p;
  std::string where;
  if (!to.empty()) {
    where = " WHERE CLIENT_CODE >= ? AND CLIENT_CODE <= ?";
    p = {from, to};
  }
  if (in.status == "Active") where += where.empty() ? " WHERE STATUS != 'I'" : " AND STATUS != 'I'";
  if (in.status == "Inactive") where += where.empty() ? " WHERE STATUS = 'I'" : " AND STATUS = 'I'";
  struct Client {
    std::string code, name, activity, invoice;
  };
  // All clients are read, and the statement's scope ends, before the first message goes out.
  std::vector<Client> clients;
  {
    db::Statement st;
    if (!st.run(sql + where + " ORDER BY CLIENT_CODE", p)) {
      r.message = "The clients could not be read: " + db::plainReason(st.error());
      return r;
    }
    while (st.fetch())
      clients.push_back({textAt(st, "CLIENT_CODE"), textAt(st, "NAME"),
                         textAt(st, "EMAIL_ACTIVITY_TO_ADDRESS"), textAt(st, "EMAIL_INVOICE_TO_ADDRESS")});
  }
  r.done = true;
  // Kept apart because the stop-at-each branch overwrites GLO.EMAILSUBJECT for every message. Each
  // client starts from this copy and the last step puts it back; otherwise redirect prefixes would
  // pile up.
  const std::string subject = clip(GLO.EMAILSUBJECT.view()), redirect = clip(in.redirect);
  for (const Client& c : clients) {
    if (progress) progress(c.name + "(" + c.code + ")");
    ClientMail m = recordAddresses(in.recipients, c.activity, c.invoice);
    std::string why;
    if (in.contacts && !addContacts(m, c.code, in.recipients, why)) {
      r.failures.push_back(c.code + ": " + why);
      continue;
    }
    m.subject = subject;
    if (!redirect.empty()) {
      // The subject must be made before To is replaced, as it names the address the message would
      // have gone to; CC is cleared so that no client gets a copy.
      m.subject = "(" + c.code + ": " + m.to + ") " + subject;
      m.to = redirect;
      m.cc.clear();
    }
    if (m.to.empty()) continue;  // nobody to write to
    mail::SendResult sent;
    if (in.stopAtEach) {
      GLO.EMAILTO = m.to;
      GLO.EMAILCC = m.cc;
      GLO.EMAILBCC.clear();
      GLO.EMAILSUBJECT = m.subject;
      sent = EMAIL_SEND();
    } else {
      sent =
          EMAIL_SEND_AUTO(GLO.EMAILSERVER.view(), std::to_string(GLO.EMAILPORT), GLO.EMAILFROM.view(), m.to,
                          m.subject, m.cc, "", GLO.EMAILFILELIST.view(), GLO.EMAILMESSAGETEXT.view());
    }
    if (sent)
      ++r.sent;
    else
      r.failures.push_back(c.code + ": " + mail::describeFailure(sent));
  }
  GLO.EMAILSUBJECT = subject;
  return r;
}

}  // namespace vok::periodend
