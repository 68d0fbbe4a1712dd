#pragma once
// Declaring a record page: a web form over one table's row, its fields named by the
// members of the table's record type (`&INV_Record::POD_NAME`), so a misspelt field does
// not compile. The page reads the row through the access layer (only a row the session
// may open), shows and reads each field by the rules every screen follows
// (platform/table/typed_text.h), and saves over the row it opened only the columns
// typed differently (RelationAccess::updateUnchanged), or inserts a new row, in one
// transaction with the claim of its form instance (form_instance.h).
//
//   RecordPage<PUDELADDR_Record> page(*form, ACCESS_PUDELADDR, PUDELADDR);
//   page.key(&PUDELADDR_Record::REC_ID, PUDELADDR_Record::REC_ID_KEY);
//   page.owned([](RequestContext& ctx, const PUDELADDR_Record& row) { return row.CLIENT_CODE.clip() ==
//   account(ctx); }); form->tabs = {{"Address Details", {page.field(&PUDELADDR_Record::CODE, "Address Code"),
//   ...}}}; page.beforeUpdate([](RequestContext&, FormCall& call, const auto& change) {
//     if (change.stored.CLIENT_CODE != change.row.CLIENT_CODE) call.fail(&PUDELADDR_Record::CODE, "...");
//   });
//
// The save hooks get the rows typed: the row being written (the calling thread's table
// buffer, holding the typed fields) and, for a change, the row as the form opened it and
// as it stands now (locked to the end of the save).
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/table/file_access.h"
#include "platform/web/form_engine.h"

namespace vok::web {

template <typename Record>
class RecordPage {
 public:
  // `access` and `record` are the declaring thread's objects of the table: only their
  // metadata is kept; each request works on its own thread's objects.
  RecordPage(FormDecl& form, table::FileAccess& access, Record& record)
      : form_(form), source_(std::make_shared<RecordSource>()), record_(record) {
    if (static_cast<void*>(&record) != access.buffer())
      throw std::invalid_argument(std::string("not the buffer of ") + access.meta().label);
    source_->table = &access.meta();
    source_->registry = &access.registry();
    form_.record = source_;
  }

  // The key that finds a row by the one field `member` (the form's key field): the
  // table's identity key, by which a save and a delete lock the row they write.
  template <typename T>
  void key(T Record::*member, table::KeyId key) {
    if (static_cast<int>(key.key) != source_->table->identityKey())
      throw std::invalid_argument(std::string("not the identity key of ") + source_->table->label);
    source_->key = key;
    source_->keyColumn = &meta(member);
    form_.keyField = name(member);
  }
  // True when the row read (the calling thread's buffer) is one the session may open.
  void owned(std::function<bool(RequestContext&, const Record& row)> check) {
    source_->owned = [source = source_.get(), check = std::move(check)](RequestContext& ctx) {
      return check(ctx, *static_cast<const Record*>(source->registry->access(source->table->index).buffer()));
    };
  }

  // The rows a change's hooks see.
  struct Change {
    const Record& opened;  // as the form's instance opened it
    const Record& stored;  // as it stands now, locked until the save ends
    Record& row;           // what is written: the opened row with the typed fields
  };
  using RowHook = std::function<void(RequestContext&, FormCall&, Record& row)>;
  using ChangeHook = std::function<void(RequestContext&, FormCall&, const Change&)>;

  // A new row (an insert or a copy), before it is written.
  void beforeInsert(RowHook hook) {
    source_->beforeInsert = [hook = std::move(hook)](RequestContext& ctx, FormCall& call) {
      hook(ctx, call, row(call));
    };
  }
  // Writes the new row (default: the table's insert with its field rules).
  void insert(std::function<WriteResult(RequestContext&, FormCall&, Record& row)> hook) {
    source_->insert = [hook = std::move(hook)](RequestContext& ctx, FormCall& call) {
      return hook(ctx, call, row(call));
    };
  }
  // A change, before it is written; and after, in the same transaction (an audit row).
  void beforeUpdate(ChangeHook hook) { source_->beforeUpdate = changeHook(std::move(hook)); }
  void afterUpdate(ChangeHook hook) { source_->afterUpdate = changeHook(std::move(hook)); }
  // A delete: the row as it stands now, locked until the delete ends; and after the row
  // was deleted, in the same transaction (a refusal undoes the delete).
  void beforeDelete(RowHook hook) { source_->beforeDelete = rowHook(std::move(hook)); }
  void afterDelete(RowHook hook) { source_->afterDelete = rowHook(std::move(hook)); }
  // Once the delete is committed, with the row as it was: what lies outside the database
  // (files), never touched when the delete did not go through.
  void deleted(RowHook hook) { source_->deleted = rowHook(std::move(hook)); }

  // "PFX:FIELD", the field's name in the page and its requests.
  template <typename T>
  std::string name(T Record::*member) const {
    return columnFieldName(*source_->table, meta(member));
  }
  template <typename T>
  const table::FieldMeta& meta(T Record::*member) const {
    const auto offset = static_cast<std::size_t>(reinterpret_cast<const char*>(&(record_.*member)) -
                                                 reinterpret_cast<const char*>(&record_));
    for (const auto& f : source_->table->fields)
      if (f.offset == offset) return f;
    throw std::invalid_argument(std::string("not a field of ") + source_->table->label);
  }

  // The field as an entry of the form, shown and read through `picture` (empty: plain),
  // as wide as the field holds.
  template <typename T>
  FormField field(T Record::*member, std::string prompt, std::string picture = {},
                  std::string comment = {}) const {
    const table::FieldMeta& f = meta(member);
    FormField out;
    out.name = name(member);
    out.prompt = std::move(prompt);
    out.comment = std::move(comment);
    out.column = &f;
    out.picture = std::move(picture);
    out.width = widthOf(f, out.picture);
    return out;
  }
  // The field as a checkbox: `checked` stored when ticked, `unchecked` when not.
  template <typename T>
  FormField checkbox(T Record::*member, std::string prompt, std::string checked = "Y",
                     std::string unchecked = {}) const {
    FormField out = field(member, std::move(prompt));
    out.kind = FieldKind::Checkbox;
    out.checkedValue = std::move(checked);
    out.uncheckedValue = std::move(unchecked);
    return out;
  }
  // The same, never typed into.
  template <typename T>
  FormField shown(T Record::*member, std::string prompt, std::string picture = {}) const {
    FormField out = field(member, std::move(prompt), std::move(picture));
    out.readOnly = true;
    return out;
  }

 private:
  static int widthOf(const table::FieldMeta& f, const std::string& picture);
  // The calling thread's buffer of the table, which the save works on.
  static Record& row(const FormCall& call) { return *static_cast<Record*>(call.record()); }
  static std::function<void(RequestContext&, FormCall&)> rowHook(RowHook hook) {
    return [hook = std::move(hook)](RequestContext& ctx, FormCall& call) { hook(ctx, call, row(call)); };
  }
  static std::function<void(RequestContext&, FormCall&, const void*)> changeHook(ChangeHook hook) {
    return [hook = std::move(hook)](RequestContext& ctx, FormCall& call, const void* stored) {
      const auto& now = *static_cast<const Record*>(stored);
      hook(ctx, call, Change{call.opened ? *static_cast<const Record*>(call.opened) : now, now, row(call)});
    };
  }

  FormDecl& form_;
  std::shared_ptr<RecordSource> source_;
  Record& record_;
};

// Characters an entry of the field shows: a text's width, a number's digits with its
// sign and point, a date's ten, a time's five (or eight with seconds).
int recordFieldWidth(const table::FieldMeta& f, const std::string& picture);

template <typename Record>
int RecordPage<Record>::widthOf(const table::FieldMeta& f, const std::string& picture) {
  return recordFieldWidth(f, picture);
}

}  // namespace vok::web
