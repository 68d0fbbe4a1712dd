#pragma once
// The record forms open in a session's pages. Each drawn record form is an instance: a
// random id in the page (hidden "FormState"), a row in WEBFORM under the id's SHA-256 that
// names the session that drew it, the form, its action (insert, change, copy, view), the
// key of the row it opened and that row as read. A save finds its instance by the id the
// page sent and the session that sends it, so the action and the row come from the
// instance, never from the session's latest form nor from anything the request names;
// an id of another session, of another form or of nobody finds nothing. A save claims
// its instance inside the save's own transaction, so one instance saves once whatever the
// timing (a second save of it waits for the first and then finds it saved).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/web/named_values.h"
#include "platform/web/web_session.h"

namespace vok::web {

// The hidden input of a record form's page (and the request value of its posts, checks
// and look-ups) that carries the form's instance id.
inline constexpr const char* kFormStateName = "FormState";

// What a form is open for (stored as its number).
enum class FormAction { None = 0, Insert = 1, Change = 2, Delete = 3, Copy = 4, View = 5 };

struct FormInstance {
  std::string id;  // the page's value; never stored
  std::string procedure;
  FormAction action = FormAction::None;  // an insert, a change, a copy or a view
  bool adding() const { return action == FormAction::Insert || action == FormAction::Copy; }
  std::string rowKey;
  bool saved = false;
  NamedValues openedRow;  // the row as the form read it, by column (plain values)
  NamedValues values;     // the fields as shown and typed so far
};

class FormInstances {
 public:
  // A new instance of `procedure` for the session (stored at once); nullopt when the
  // database refused.
  static std::optional<FormInstance> open(WebSession& session, std::string_view procedure, FormAction action,
                                          std::string_view rowKey, const NamedValues& openedRow,
                                          const NamedValues& values);
  // The session's live instance of `procedure` whose id is `id`; nullopt otherwise.
  static std::optional<FormInstance> find(const WebSession& session, std::string_view procedure,
                                          std::string_view id);
  // Writes the named fields of the instance's values (a look-up opened, a field checked)
  // over what is stored now: two requests of one form at once each keep the fields they
  // carry, never the whole form as they read it.
  static bool keepValues(const WebSession& session, const FormInstance& form,
                         const std::vector<std::string>& names);
  // Claims the instance for its save, in the caller's transaction: true once; false when
  // it was saved already (or is gone). `savedKey` becomes its row key.
  static bool claim(const WebSession& session, const FormInstance& form);
  static bool setSavedKey(const WebSession& session, const FormInstance& form, std::string_view savedKey);
  // Deletes instances older than `seconds`.
  static void purgeOlderThan(long long seconds);
};

}  // namespace vok::web
