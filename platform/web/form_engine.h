#pragma once
// The form engine: every form page of the portals is a declaration (its fields by tab,
// texts, checks and save hooks) that this one engine draws, refreshes field by field
// and saves. A memory form keeps its fields in session values named after them; a
// password field is never kept, never sent back and never written into the page.
//
// Names built from the procedure name P: the form "P_frm", the division P, the tab
// container "Tab_P", tab N "tab_PN", a field's cells "P_FIELD_prompt", "P_FIELD_value"
// and "P_FIELD_comment" (":" written "__"), the button set "P_saveset", the session
// values "P_CurrentAction", "showtab_P", "P_ChainTo" and "SaveReferP", and the partial
// requests "p_tab_N", "p_nexttab_N" and "p_field_value" (lower case).
//
// A record page (record_page.h) works on one row of a table: the request "Insert_btn"
// (or the page asked plainly) opens it primed for a new row, "View_btn" and "Change_btn"
// read the row the key field names, only one the session may open; "Delete_btn" (a
// POST) removes one. "Copy_btn" (a form with `copy`) reads the chosen row the same way,
// then `copy` clears what a new row may not take over; the copy is saved as a new row,
// never over the row it came from. Each drawn page is a form instance (form_instance.h)
// that holds its action and row. A field with a lookup carries a button that keeps what
// was typed, opens the lookup list ("L?LookupField=F&LookupFrom=P", and a record form's
// instance id in "FormState") and takes the chosen row back through `takeLookup` when the
// list posts "LookupField" and "_lookupvalue" (and that id) to the form: the choice goes
// into the form whose button opened the list, never into another one the session opened.
//
// Hooks name the fields they read, set and refuse by the member of the table's record
// (`call.fail(&INV_Record::SERVICE, ...)`), so a misspelt field does not compile; a field
// that is no table column (a memory form's, a file input) by an OwnField declared once.
// Asked with "_popup_" 1 (the page script opening the form in a dialog over its list) the
// form is drawn as its part alone, carries "_popup_" in its posts, and a save that
// passed answers with a marker (`vok-popup-done`: the action, the saved row's key and,
// when the form goes on to show the row, the address of that view) instead of going on
// to the next page, so the script refreshes the list and closes or fills the dialog.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/decimal.h"
#include "platform/table/field_value.h"
#include "platform/table/record_copy.h"
#include "platform/table/record_member.h"
#include "platform/table/registry.h"
#include "platform/table/row_query.h"
#include "platform/table/table_meta.h"
#include "platform/table/typed_text.h"
#include "platform/web/form_instance.h"
#include "platform/web/named_values.h"
#include "platform/web/routes.h"

namespace vok::web {

class FormCall;
struct FormField;
class RecordSource;

// A form field that is no column of a table (a memory form's field, a file input, a
// choice the save reads): its name, declared once beside the form.
struct OwnField {
  std::string_view name;
};

// "PFX:FIELD", the name a table's field has in a form and its requests.
std::string columnFieldName(const table::TableMeta& meta, const table::FieldMeta& field);

// The name of a form field as hooks give it: a table's field by its record member
// (`&INV_Record::SERVICE`), an OwnField, or a field of the form's declaration.
class FieldName {
 public:
  template <typename Record, typename T>
  FieldName(T Record::*member)  // implicit: hooks name fields by member
      : name_(memberName(member)) {}
  FieldName(OwnField own) : name_(own.name) {}
  FieldName(const FormField& field);
  const std::string& text() const { return name_; }

  // The table field `member` names, and its name in a form.
  template <typename Record, typename T>
  static const table::FieldMeta& column(T Record::*member) {
    table::FileAccess& access = table::TableOf<Record>::access();
    return access.meta()
        .fields[static_cast<std::size_t>(table::fieldIndexOf(access.meta(), access.buffer(), member))];
  }
  template <typename Record, typename T>
  static std::string memberName(T Record::*member) {
    return columnFieldName(table::TableOf<Record>::access().meta(), column(member));
  }

 private:
  std::string name_;
};

// A File field is a file input: its files travel with the post (the form is then sent
// multipart) and reach the page as RequestContext::uploads; it has no value of its own.
enum class FieldKind { Text, Password, Select, TextArea, Checkbox, File };

struct FormField {
  std::string name;  // "LOGIN_COY", "PUD:CODE"
  std::string prompt;
  std::string comment;  // shown beside the field
  FieldKind kind = FieldKind::Text;
  int width = 20;         // characters kept; longer input is cut
  bool required = false;  // marked required, and a blank is told "<prompt> Required"
  // A blank is told "<prompt> Must not be Zero or Blank" (the field is not marked
  // required on screen).
  bool notZero = false;
  bool readOnly = false;          // drawn read-only and never taken from a request
  bool readOnlyOnInsert = false;  // the same while a record form adds a row
  bool readOnlyOnChange = false;  // the same while it changes one
  // A drop list's choices (value and text); a posted value outside them is refused.
  std::function<std::vector<std::pair<std::string, std::string>>(RequestContext&)> choices;
  bool sameRow = false;  // stands beside the field before it (a row of two fields)
  // The lookup list page that picks this field's value, and the step that takes the
  // chosen row (the list's key value) into the form: false when the session may not
  // have that row, and nothing changes.
  std::string lookup;
  std::function<bool(RequestContext&, FormCall&, std::string_view key)> takeLookup;
  // The comment beside the field made from its value as the call holds it (the name of
  // the look-up row the value finds; blank when it finds none), in place of `comment`;
  // drawn with the form and with each refresh of the field.
  std::function<std::string(const FormCall&)> describe;
  // A field of a record page: the table field it shows, read and written by the rules
  // every screen follows (platform/table/typed_text.h), through `picture`.
  const table::FieldMeta* column = nullptr;
  std::string picture;
  // A checkbox's values: ticked, and not ticked (an unticked box is not posted, so a save
  // without the field takes it as not ticked); any other posted value counts as not ticked.
  std::string checkedValue = "Y";
  std::string uncheckedValue;
  // A date entry with a calendar beside it (shown by the page script): the chosen day is
  // written into the entry as dd/mm/yyyy and checked like typed text.
  bool datePicker = false;
  // The range a number entry holds a typed value to beyond what its column holds (1 to
  // 9999 items, a weight of at least 0.1). Every typed field whose column holds a number
  // is a number entry: a text entry that shows exactly what was typed (no length cut, no
  // reading of the browser's own) and whose check, at the field's value event as at the
  // save, is the save's own reading (platform/table/typed_text.h) and refuses whatever the
  // save refuses in one text that tells the range it takes: "Total Items must be a whole
  // number from 1 to 9999." A blank entry is the required check's to judge.
  struct NumberEntry {
    std::optional<Decimal> min;
    std::optional<Decimal> max;
  };
  std::optional<NumberEntry> number;
  // Run when a value request changed the field and it passed its check (a typed code that
  // fills other fields): it may set other fields of the call, or refuse the value through
  // FormCall::fail; it returns the fields it set, which are kept and drawn again with it.
  std::function<std::vector<std::string>(RequestContext&, FormCall&)> onValue;
};

struct FormTab {
  std::string title;
  std::vector<FormField> fields;
  // What the tab shows beyond its fields (a list embedded in the form), on a row of its own.
  std::function<void(RequestContext&, FormCall&)> content;
  // Whether the tab is there for this call (a permission of the session, the row); a tab
  // that is not is neither drawn nor checked nor taken from a post, and keeps its number.
  std::function<bool(RequestContext&, const FormCall&)> shown;
  // Headings of a tab laid out in two columns (pickup beside delivery): each row's first
  // field stands in the first column, the field beside it in the second. On a narrow
  // screen each column is one block under its heading, never interleaved with the other.
  std::vector<std::string> columns;
};

struct FormDecl {
  std::string procedure;  // P
  std::vector<FormTab> tabs;
  // 2 tabs, 3 plain fieldsets, 7 a wizard: one step shown at a time, with "wizprevious_btn"
  // and "wiznext_btn" posting the form (Next only when the step's fields pass).
  int tabStyle = 3;
  std::string saveText = "Save";
  bool cancelButton = false;
  bool loginRequired = true;  // a page is public only when it says so
  // A right the session's user must hold to use the form (checked on the server at every
  // request); none: the login is enough.
  std::function<bool(RequestContext&)> allowed;
  std::string nextPage;    // the page after a save; empty: the page the form was opened from
  std::string cancelPage;  // where Cancel and Close lead; empty: the page after a save
  // Hooks: markup before and after the form element; the record check after the field
  // checks (it runs even when a field failed, so a login is checked as typed); the
  // work after a save that passed.
  std::function<void(RequestContext&, FormCall&)> beforeForm;
  std::function<void(RequestContext&, FormCall&)> afterForm;
  std::function<void(RequestContext&, FormCall&)> validate;
  // Run once a post's fields are taken, before any check (a typed code that fills others).
  std::function<void(RequestContext&, FormCall&)> taken;
  std::function<void(RequestContext&, FormCall&)> saved;
  // A record page: the heading above the form, the key field, and the step that primes
  // a new row. `saved` sees the action.
  std::string heading;
  std::string keyField;
  std::function<void(RequestContext&, FormCall&)> prime;
  // A form that copies: run after the chosen row was read; it clears the fields a new
  // row may not take over (the key field is cleared by the engine).
  std::function<void(RequestContext&, FormCall&)> copy;
  // A record page: run once the form is open for its action (a new row primed, a row
  // read), before it is drawn.
  std::function<void(RequestContext&, FormCall&)> opened;
  // Cancel pressed: run before the form leaves (on a record page with the instance the
  // page carries, which is then closed so it can no longer be saved).
  std::function<void(RequestContext&, FormCall&)> cancelled;
  // A record page: whose work the form is (the account the session works for), taken
  // when it opens and kept in its instance, so its hooks work under the one it was opened
  // under (FormCall::scope), never the session's latest. A save after the session's has
  // changed is refused with `scopeChanged`'s message (given the form's and the session's).
  std::function<std::string(RequestContext&)> scope;
  std::function<std::string(const std::string& opened, const std::string& now)> scopeChanged;
  // A record page (record_page.h): the table it reads and writes through the access
  // layer; none: a memory form.
  std::shared_ptr<const RecordSource> record;
};

// How a hook's write went: done, refused (the hook said why through FormCall::fail, or the
// engine says the save failed), or picked by the database to give way (tried once more).
enum class WriteResult { Done, Failed, TryAgain };

// What a record page writes to. Its hooks run inside the save's transaction with the
// table's record buffer holding the row to write, so a refusal writes nothing at all.
// Only RecordPage (record_page.h) sets them, typed; only the engine's save runs them.
class RecordSource {
 public:
  const table::TableMeta* table = nullptr;
  const table::Registry* registry = nullptr;  // reaches the calling thread's objects
  table::KeyId key{};                         // finds the row by the key field alone
  const table::FieldMeta* keyColumn = nullptr;

 private:
  template <typename Record>
  friend class RecordPage;
  friend struct RecordHooks;  // the engine's save (record_rows.cpp)

  // True when the row in the buffer is one the session may open (its own account's).
  std::function<bool(RequestContext&)> owned;
  // A new row (an insert or a copy): the buffer holds the primed row with the typed fields.
  std::function<void(RequestContext&, FormCall&)> beforeInsert;
  // Writes the new row (default: the table's insert with its field rules).
  std::function<WriteResult(RequestContext&, FormCall&)> insert;
  // A change: the buffer holds the opened row with the typed fields; `stored` is the row
  // as it stands now, locked until the save ends.
  std::function<void(RequestContext&, FormCall&, const void* stored)> beforeUpdate;
  // After a change was written (an audit row), in the same transaction.
  std::function<void(RequestContext&, FormCall&, const void* stored)> afterUpdate;
  // A delete: the buffer holds the row as it stands now, locked until the delete ends.
  std::function<void(RequestContext&, FormCall&)> beforeDelete;
  // After the row was deleted, in the same transaction (a refusal undoes the delete).
  std::function<void(RequestContext&, FormCall&)> afterDelete;
  // Once the delete is committed (the buffer holds the row as it was): what lies outside
  // the database (a job's files), which a delete the database undid must leave alone.
  std::function<void(RequestContext&, FormCall&)> deleted;
};

// One call of a form: its fields' values and what the checks found.
class FormCall {
 public:
  explicit FormCall(const FormDecl& form) : form(form) {}
  const FormDecl& form;
  NamedValues fields;  // the engine's own; hooks use text, set, show and typed
  std::string invalidField;
  std::string alert;
  std::set<std::string> errors;  // fields that failed their check in this call
  // Each failed field's message (its first), and the order they failed in: a save that
  // fails shows every one beside its field and above the form.
  std::map<std::string, std::string> messages;
  std::vector<std::string> failedOrder;
  bool retrying = false;
  bool viewOnly = false;
  std::string formId;  // a record form's instance (form_instance.h), carried by the page
  std::string rowKey;  // the row the instance opened; after a save, the row it wrote
  std::string scope;   // whose work the instance is (FormDecl::scope), as it was opened
  // A change's row as its instance opened it, while the save runs (the typed save hooks
  // of RecordPage hand it on): what the typed fields differ from is what was changed.
  const void* opened = nullptr;
  // What a field's value hook (FormField::onValue) or look-up step (takeLookup) asks of
  // the answer it is drawn in: a field's placeholder and comment in place of its own (the
  // code a typed or chosen code filled others from), and the field the page goes on to
  // (empty: none). A look-up's are kept with the form until it is next drawn.
  std::map<std::string, std::string> placeholders;
  std::map<std::string, std::string> comments;
  std::optional<std::string> focusNext;
  bool savedAlready = false;  // the save found its instance saved by another request
  bool popup = false;         // drawn in a dialog over the page that opened it
  int tab = 0;
  FormAction action = FormAction::Change;
  std::string nextPage;                                        // set by a save hook to go elsewhere
  std::vector<std::pair<std::string, std::string>> nextQuery;  // with these request values

  // The form's declaration of the field; null when it declares none of that name.
  const FormField* declared(const FieldName& name) const;
  // A field's text as typed (or as the form shows it), and setting it.
  std::string text(const FieldName& name) const { return fields.get(name.text()); }
  void set(const FieldName& name, std::string_view text) { fields.set(name.text(), std::string(text)); }
  // The value the field of `member` holds as typed, read by the rule every screen
  // follows (platform/table/typed_text.h) through the form field's picture; nullopt when
  // the text cannot be held (the field's own check says why). Blank is the empty value.
  template <typename Record, typename T>
  std::optional<T> typed(T Record::*member) const {
    const table::TableMeta& meta = table::TableOf<Record>::access().meta();
    table::RecordCopy scratch(meta.recordSize);
    table::clearRecord(scratch.get(), meta);
    const FieldName name(member);
    if (!table::acceptField(scratch.get(), FieldName::column(member), text(name), pictureOf(name)))
      return std::nullopt;
    return static_cast<const Record*>(scratch.get())->*member;
  }
  // The field of `member` shows `value` as the form shows it (through its picture).
  template <typename Record, typename T, typename V>
  void show(T Record::*member, const V& value) {
    const table::TableMeta& meta = table::TableOf<Record>::access().meta();
    table::RecordCopy scratch(meta.recordSize);
    table::clearRecord(scratch.get(), meta);
    static_cast<Record*>(scratch.get())->*member = value;
    const FieldName name(member);
    set(name, table::showField(scratch.get(), FieldName::column(member), pictureOf(name)));
  }

  // A new row is being made: an insert, or a copy of a row of the session's own.
  bool adding() const { return action == FormAction::Insert || action == FormAction::Copy; }
  bool changing() const { return action == FormAction::Change; }
  // The field cannot be typed into in this call (its own rule, the action, a view).
  bool fixed(const FormField& f) const {
    return f.readOnly || viewOnly || (adding() && f.readOnlyOnInsert) || (changing() && f.readOnlyOnChange);
  }
  // The record page's table buffer (the calling thread's), for the hooks.
  void* record() const;
  // Marks the field failed with `message` (the first failure names the invalid field).
  void fail(const FieldName& name, std::string_view message);
  bool failed() const { return !invalidField.empty(); }
  // Whether tab `n` is there for this call (FormTab::shown).
  bool tabShown(RequestContext& ctx, std::size_t n) const;

 private:
  // The picture the form shows the field through (none when it declares no such field).
  std::string pictureOf(const FieldName& name) const {
    const FormField* f = declared(name);
    return f ? f->picture : std::string();
  }
};

class FormEngine {
 public:
  // The page route of a form: its page names, the tag that draws it, its POST (save)
  // and its partial requests.
  static void add(Routes& routes, std::shared_ptr<const FormDecl> form, std::vector<std::string> names,
                  std::string title = {});

  static void draw(RequestContext& ctx, const FormDecl& form);
  static void post(RequestContext& ctx, const FormDecl& form);
  static bool part(RequestContext& ctx, const FormDecl& form, std::string_view lowerName);

  // The scope (FormDecl::scope) of the record form a look-up list is asked for: the one
  // of the instance whose look-up button opened it ("LookupFrom" and the instance's id,
  // which the list carries through its sorts and pages). nullopt when the request is no
  // look-up of an open instance of a form with a scope. A list that lists what the form
  // may take asks this, not the session's latest choice (another tab may have chosen
  // another account meanwhile).
  static std::optional<std::string> lookupScope(RequestContext& ctx);

  // ":" becomes "__" in ids and part names.
  static std::string noColon(std::string_view name);
};

}  // namespace vok::web
