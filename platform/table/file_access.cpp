#include "platform/table/file_access.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <random>
#include <thread>

#include "platform/base/decimal.h"
#include "platform/base/error_object.h"
#include "platform/db/work.h"
#include "platform/table/field_value.h"
#include "platform/table/schema.h"
#include "platform/table/shown_field_names.h"
#include "platform/table/sql_text.h"

namespace vok::table {

namespace {
constexpr int kScanBatch = 64;       // rows read ahead in key order
constexpr int kAutoNumberTries = 3;  // attempts before the user is asked

}  // namespace

// Reading in key order: rows are read ahead in batches after the last row handed out.
struct FileAccess::Scan {
  int key = -1;
  bool fromStart = true;  // no start values: from the first (or last) row
  RecordCopy boundary;    // the start values, then the last row handed out
  bool boundaryInclusive = false;
  bool backwards = false;
  std::deque<RecordCopy> rows;
  bool exhausted = false;
  std::vector<KeyComponent> order;  // the key, then the identity key as tie-break
};

FileAccess::FileAccess(const TableMeta& meta, void* buffer, const Registry& registry)
    : meta_(meta), buffer_(buffer), registry_(registry), saved_(meta.recordSize) {
  // Make sure the thread's connection outlives this object (thread objects are
  // destroyed in reverse order of construction).
  db::Connection::forThread();
  // The buffer is not cleared here: a record of whole numbers only is ready before its
  // access object exists, and values put into it before the first use must stay.
  saved_.assign(buffer_);
}

FileAccess::~FileAccess() = default;

ErrorManager* FileAccess::errors() const { return errors_ ? errors_ : ErrorManager::current(); }

void FileAccess::registerKeys() { keysRegistered_ = true; }

namespace {
// A database failure as the operator is told it, to stand in a message's "%ErrorText.".
std::string plainErrorText(const db::DbError& e) {
  std::string text = db::plainReason(e);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}
}  // namespace

std::string FileAccess::errorText() const {
  if (dbError_.failed()) return plainErrorText(dbError_);
  switch (errorCode_) {
    case errcode::None:
      return {};
    case errcode::NoMoreRows:
      return "Record Not Available";
    case errcode::NoRecord:
      return "Record Not Found";
    case errcode::DuplicateKey:
      return "Creates Duplicate Key";
    case errcode::NotOpen:
      return "File Not Open";
    case errcode::FieldRule:
      return ruleText_;
    default:
      return "Error " + std::to_string(errorCode_);
  }
}

const KeyMeta& FileAccess::keyOf(KeyId key) const { return meta_.keys[key.key]; }

db::Statement& FileAccess::cached(const std::string& sql) {
  auto& slot = statements_[sql];
  if (!slot) {
    slot = std::make_unique<db::Statement>();
    // A preparation that fails is reported by the execution, which prepares again.
    (void)slot->prepare(sql);
  }
  return *slot;
}

int FileAccess::fail(int code, bool show) {
  errorCode_ = code;
  if (!show) return Level::Notify;
  auto* e = errors();
  e->setFile(meta_.label);
  e->setErrorText(errorText());
  e->setErrorCode(code);
  return Level::Notify;
}

int FileAccess::driverFail(const db::DbError& err, bool show) {
  dbError_ = err;
  errorCode_ = err.kind == db::ErrorKind::DuplicateKey ? errcode::DuplicateKey : errcode::Driver;
  auto* e = errors();
  e->setFile(meta_.label);
  e->setErrorText(plainErrorText(err));
  e->setErrorCode(errorCode_);
  if (errorCode_ == errcode::DuplicateKey) {
    // The server names the index, which carries the key's label.
    std::string keyName;
    auto at = err.message.find("for key '");
    if (at != std::string::npos) {
      auto end = err.message.find('\'', at + 9);
      keyName = err.message.substr(at + 9, end - at - 9);
      if (auto dot = keyName.rfind('.'); dot != std::string::npos) keyName = keyName.substr(dot + 1);
    }
    int k = keyName == "PRIMARY" ? databasePrimaryKey(meta_) : meta_.keyIndex(keyName);
    e->setMessage(k >= 0 ? meta_.keys[k].messageName : keyName);
    e->setKey(k >= 0 ? meta_.keys[k].messageName : keyName);
    if (show && !quietDuplicate_) e->throwMessage(Msg::DuplicateKey);
  } else if (show && !db::connectionLost(err)) {  // a lost connection was reported once already
    e->throwMessage(Msg::DriverError);
  }
  return Level::Notify;
}

int FileAccess::open() {
  errorCode_ = 0;
  dbError_.clear();
  if (!keysRegistered_) registerKeys();
  if (openCount_ == 0) {
    auto& c = db::Connection::forThread();
    if (meta_.local) {
      // A work file of this machine: a temporary table of the thread's connection.
      std::string ddl = createTableSql(meta_);
      ddl.replace(0, 6, "CREATE TEMPORARY");
      if (!c.execute(ddl)) return driverFail(c.lastError(), true);
    } else {
      db::Statement& st = cached("SELECT 1 FROM " + quoted(meta_.sqlName) + " LIMIT 0");
      if (!st.execute()) {
        dbError_ = st.error();
        errorCode_ = errcode::Driver;
        auto* e = errors();
        e->setFile(meta_.label);
        e->setErrorText(plainErrorText(st.error()));
        if (!db::connectionLost(st.error())) e->throwMessage(Msg::OpenFailed);
        return Level::Notify;
      }
      st.closeCursor();
    }
  }
  ++openCount_;
  return Level::Benign;
}

int FileAccess::close() {
  if (openCount_ > 0 && --openCount_ == 0) {
    scan_.reset();
    carrier_ = nullptr;
    // The caller's statements stay prepared for the thread's next open cycle (a table
    // opened for one call again and again prepares its statements once).
    for (auto& [text, st] : carriers_) st->closeCursor();
  }
  return Level::Benign;
}

const std::vector<int>& FileAccess::columnFields(db::Statement& st) {
  if (const auto* kept = st.columnMap(&meta_)) return *kept;
  const auto& names = st.columnNames();
  std::vector<int> map(names.size(), -1);
  std::vector<bool> filled(meta_.fields.size(), false);
  std::vector<bool> named(names.size(), false);
  for (size_t i = 0; i < names.size(); ++i) {
    int f = meta_.fieldIndex(names[i]);
    named[i] = f >= 0;
    if (f >= 0 && !filled[f]) {  // a join's second column of one name is not read
      map[i] = f;
      filled[f] = true;
    }
  }
  for (size_t i = 0; i < names.size() && i < meta_.fields.size(); ++i)
    if (!named[i] && !filled[i]) {
      map[i] = static_cast<int>(i);
      filled[i] = true;
    }
  st.keepColumnMap(&meta_, std::move(map));
  return *st.columnMap(&meta_);
}

bool FileAccess::readRow(db::Statement& st, void* record) {
  const std::vector<int>& map = columnFields(st);
  for (size_t column = 0; column < map.size(); ++column) {
    if (map[column] < 0) continue;
    // Every kind of field is read from the column's text in place (whole numbers too:
    // "12.00" from a decimal column is 12), without a copy per column.
    auto v = st.textView(static_cast<int>(column) + 1);
    if (st.failed()) return false;
    setFieldFromText(record, meta_.fields[map[column]], v);
  }
  return true;
}

void FileAccess::rememberPosition() {
  saved_.assign(buffer_);
  hasPosition_ = true;
}

std::string FileAccess::identityWhere() const {
  int id = meta_.identityKey();
  if (id >= 0) return keyEquals(meta_, meta_.keys[id]);
  std::string w;
  for (const auto& f : meta_.fields) {
    if (!w.empty()) w += " AND ";
    w += quoted(f.name) + " <=> ?";
  }
  return w;
}

std::vector<db::Param> FileAccess::identityParams(const void* record) const {
  std::vector<db::Param> p;
  int id = meta_.identityKey();
  if (id >= 0) {
    for (const auto& c : meta_.keys[id].components) p.push_back(fieldParam(record, meta_.fields[c.field]));
  } else {
    for (const auto& f : meta_.fields) p.push_back(fieldParam(record, f));
  }
  return p;
}

int FileAccess::doFetch(KeyId key, bool show) {
  errorCode_ = 0;
  dbError_.clear();
  if (!keysRegistered_) registerKeys();
  const KeyMeta& k = keyOf(key);
  db::Statement& st = cached(selectSql(meta_, keyEquals(meta_, k), "", 1));
  std::vector<db::Param> params;
  for (const auto& c : k.components) params.push_back(fieldParam(buffer_, meta_.fields[c.field]));
  if (!st.execute(params)) return driverFail(st.error(), show);
  if (!st.fetch()) {
    if (st.failed()) return driverFail(st.error(), show);
    // No row: the buffer keeps the key values asked for and nothing of an earlier row.
    const RecordCopy asked(buffer_, meta_.recordSize);
    clearRecord(buffer_, meta_);
    for (const auto& c : k.components)
      copyField(buffer_, meta_.fields[c.field], asked.get(), meta_.fields[c.field]);
    forgetPosition();
    return fail(errcode::NoRecord, false);
  }
  bool ok = readRow(st, buffer_);
  st.closeCursor();
  if (!ok) return driverFail(st.error(), show);
  rememberPosition();
  autoIncAdded_ = false;
  return Level::Benign;
}

Outcome FileAccess::fetch(KeyId key) { return doFetch(key, true); }
Outcome FileAccess::tryFetch(KeyId key) { return doFetch(key, false); }

void FileAccess::set(KeyId key) {
  if (!keysRegistered_) registerKeys();
  scan_ = std::make_unique<Scan>();
  scan_->key = key.key;
  scan_->fromStart = true;
}

void FileAccess::setFrom(KeyId key) {
  set(key);
  scan_->fromStart = false;
  scan_->boundary = RecordCopy(buffer_, meta_.recordSize);
  scan_->boundaryInclusive = true;
}

int FileAccess::step(bool backwards) {
  errorCode_ = 0;
  dbError_.clear();
  if (!scan_) return fail(errcode::NoMoreRows, false);
  Scan& s = *scan_;
  if (s.order.empty()) {
    const KeyMeta& k = meta_.keys[s.key];
    s.order.assign(k.components.begin(), k.components.end());
    int id = meta_.identityKey();
    if (id >= 0)
      for (const auto& c : meta_.keys[id].components)
        if (std::none_of(s.order.begin(), s.order.end(), [&](auto& o) { return o.field == c.field; }))
          s.order.push_back({c.field, false});
  }
  if (backwards != s.backwards) {  // a change of direction reads afresh from the last row
    s.rows.clear();
    s.exhausted = false;
    s.backwards = backwards;
    if (!s.fromStart) s.boundaryInclusive = false;
  }
  if (s.rows.empty() && !s.exhausted) {
    KeyMeta order = meta_.keys[s.key];
    order.components = std::span<const KeyComponent>(s.order);
    std::string where;
    std::string orderBy = keyOrder(meta_, order, backwards);
    std::vector<db::Param> params;
    if (!s.fromStart) {
      KeyPage page = keyPage(meta_, order, backwards, s.boundaryInclusive, s.boundary.get(), params);
      where = page.where;
      orderBy = page.order;
    }
    if (meta_.keys[s.key].noEmpty) {
      std::string ne = keyNotEmpty(meta_, meta_.keys[s.key]);
      where = where.empty() ? ne : where + " AND " + ne;
    }
    db::Statement& st = cached(selectSql(meta_, where, orderBy, kScanBatch));
    if (!st.execute(params)) return driverFail(st.error(), true);
    int got = 0;
    while (st.fetch()) {
      RecordCopy row(meta_.recordSize);
      clearRecord(row.get(), meta_);
      if (!readRow(st, row.get())) return driverFail(st.error(), true);
      s.rows.push_back(std::move(row));
      ++got;
    }
    if (st.failed()) return driverFail(st.error(), true);
    if (got < kScanBatch) s.exhausted = true;
  }
  if (s.rows.empty()) return fail(errcode::NoMoreRows, false);
  s.rows.front().copyTo(buffer_);
  s.boundary = std::move(s.rows.front());
  s.rows.pop_front();
  s.fromStart = false;
  s.boundaryInclusive = false;
  rememberPosition();
  autoIncAdded_ = false;
  return Level::Benign;
}

Outcome FileAccess::next() { return step(false); }
Outcome FileAccess::previous() { return step(true); }

int FileAccess::checkField(int index, bool show) {
  errorCode_ = 0;
  const FieldMeta& f = meta_.fields[index];
  for (const auto& r : meta_.rules) {
    if (r.field != index) continue;
    bool bad = false;
    Msg msg = Msg::RangeError;
    if (r.kind == CheckKind::List) {
      std::string probe = "]" + fieldText(buffer_, f) + "[";
      bad = std::string_view(r.list).find(probe) == std::string_view::npos;
      msg = Msg::ValueError;
    } else {
      Decimal v = f.type == FieldType::Decimal ? f.getDecimal(fieldAddress(buffer_, f))
                                               : Decimal(fieldInteger(buffer_, f));
      Decimal lo = Decimal::parse(r.low).value_or(Decimal(0));
      Decimal hi = Decimal::parse(r.high).value_or(Decimal(0));
      switch (r.kind) {
        case CheckKind::Range:
          bad = v < lo || v > hi;
          break;
        case CheckKind::Upper:
          bad = v > lo;
          msg = Msg::UpperLimit;
          break;
        case CheckKind::Lower:
          bad = v < lo;
          msg = Msg::LowerLimit;
          break;
        default:
          break;
      }
    }
    auto* e = errors();
    e->setField(r.fieldText);
    if (!bad) continue;
    // Named as the screen shows the field, where it does.
    if (const FieldShownAs& shownAs = ShownFieldNames::current(); shownAs)
      if (const std::string shown = shownAs(meta_, index); !shown.empty()) e->setField(shown);
    errorCode_ = errcode::FieldRule;
    e->setMessage(r.message);
    ruleText_ = e->text(msg);
    if (show) return e->throwMessage(msg);
    return Level::Notify;
  }
  return Level::Benign;
}

Outcome FileAccess::validateField(int fieldNo) { return checkField(fieldNo - 1, true); }
Outcome FileAccess::tryValidateField(int fieldNo) { return checkField(fieldNo - 1, false); }

Outcome FileAccess::validateFields(int fromNo, int toNo) {
  for (int i = fromNo; i <= toNo; ++i)
    if (int rc = checkField(i - 1, true); rc != Level::Benign) return rc;
  return Level::Benign;
}

Outcome FileAccess::validateRecord() { return validateFields(1, static_cast<int>(meta_.fields.size())); }

Outcome FileAccess::tryValidateRecord() {
  for (size_t i = 0; i < meta_.fields.size(); ++i)
    if (int rc = checkField(static_cast<int>(i), false); rc != Level::Benign) return rc;
  return Level::Benign;
}

// A primary key of one field declared "no empty" must name every row: a row whose key
// is blank or zero would be left out of every read by that key (and a second one would
// clash with it unseen). Keys the database numbers are filled in by the insert itself.
int FileAccess::refuseEmptyKey(bool show) {
  for (const auto& k : meta_.keys) {
    // One field: a code or a number (a key of several fields may leave some blank).
    if (k.kind != KeyKind::Primary || !k.noEmpty || k.autoNumber != 0 || k.components.size() != 1) continue;
    bool empty = true;
    for (const auto& c : k.components) {
      const auto& f = meta_.fields[c.field];
      if (f.autoinc || !fieldEmpty(buffer_, f)) empty = false;
    }
    if (!empty) continue;
    errorCode_ = errcode::FieldRule;
    auto* e = errors();
    e->setFile(meta_.label);
    e->setField(std::string(meta_.prefix) + ":" + meta_.fields[k.components.front().field].name);
    e->setKey(k.messageName);
    ruleText_ = e->text(Msg::EmptyKey);
    if (show) return e->throwMessage(Msg::EmptyKey);
    return Level::Notify;
  }
  return Level::Benign;
}

int FileAccess::checkUniqueKeys(bool show, bool excludeSelf) {
  for (const auto& k : meta_.keys) {
    if (!uniqueCheckedByAccessLayer(meta_, k)) continue;
    std::string where = keyEquals(meta_, k);
    std::vector<db::Param> params;
    for (const auto& c : k.components) params.push_back(fieldParam(buffer_, meta_.fields[c.field]));
    if (excludeSelf && hasPosition_) {
      where += " AND NOT (" + identityWhere() + ")";
      for (auto& p : identityParams(saved_.get())) params.push_back(p);
    }
    db::Statement& st = cached("SELECT 1 FROM " + quoted(meta_.sqlName) + " WHERE " + where + " LIMIT 1");
    if (!st.execute(params)) return driverFail(st.error(), show);
    bool taken = st.fetch();
    st.closeCursor();
    if (!taken && st.failed()) return driverFail(st.error(), show);
    if (taken) {
      errorCode_ = errcode::DuplicateKey;
      auto* e = errors();
      e->setFile(meta_.label);
      e->setMessage(k.messageName);
      e->setKey(k.messageName);
      if (show && !quietDuplicate_) e->throwMessage(Msg::DuplicateKey);
      return Level::Notify;
    }
  }
  return Level::Benign;
}

// Bytes that are not UTF-8 text (from a script, an import, a device) never reach the
// database: the write is refused naming the field.
int FileAccess::refuseInvalidText(bool inserting, bool show) {
  const int bad = firstInvalidText(buffer_, meta_);
  if (bad < 0) return Level::Benign;
  errorCode_ = errcode::FieldRule;
  auto* e = errors();
  e->setFile(meta_.label);
  e->setField(meta_.fields[bad].name);
  ruleText_ = std::string(meta_.fields[bad].name) + " holds characters that are not valid UTF-8 text";
  e->setErrorText(ruleText_);
  if (show) e->throwMessage(inserting ? Msg::InsertFailed : Msg::UpdateFailed);
  return Level::Notify;
}

int FileAccess::doInsert(bool validate, bool show, int serverField, std::string_view expression) {
  errorCode_ = 0;
  dbError_.clear();
  if (validate) {
    int rc = show ? validateRecord() : tryValidateRecord();
    if (rc != Level::Benign) return Level::Notify;
  }
  if (autoIncAdded_) return doUpdate(show);  // the primed row exists already
  if (int rc = refuseEmptyKey(show); rc != Level::Benign) return rc;
  if (int rc = refuseInvalidText(true, show); rc != Level::Benign) return rc;
  if (int rc = checkUniqueKeys(show, false); rc != Level::Benign) return rc;
  std::vector<bool> skip(meta_.fields.size(), false);
  std::vector<db::Param> params;
  int autoField = -1;
  for (size_t i = 0; i < meta_.fields.size(); ++i) {
    const auto& f = meta_.fields[i];
    if (f.autoinc && fieldInteger(buffer_, f) == 0 && static_cast<int>(i) != serverField) {
      skip[i] = true;
      autoField = static_cast<int>(i);
      continue;
    }
    if (static_cast<int>(i) != serverField) params.push_back(fieldParam(buffer_, f));
  }
  db::Statement& st = cached(insertSql(meta_, skip, serverField, expression));
  if (!st.execute(params)) return driverFail(st.error(), show);
  if (serverField >= 0) {
    // The row's value of the server's field, returned with the insert.
    if (!st.fetch()) {
      st.closeCursor();
      if (st.failed()) return driverFail(st.error(), show);
      return fail(errcode::NoRecord, show);
    }
    setFieldFromText(buffer_, meta_.fields[static_cast<size_t>(serverField)], st.text(1).value_or(""));
    st.closeCursor();
  }
  if (autoField >= 0) {
    db::Statement& id = cached("SELECT LAST_INSERT_ID()");
    if (!id.execute() || !id.fetch()) return driverFail(id.error(), show);
    setFieldFromText(buffer_, meta_.fields[autoField], std::to_string(id.integer(1).value_or(0)));
    id.closeCursor();
  }
  rememberPosition();
  return Level::Benign;
}

Outcome FileAccess::insert() { return doInsert(true, true); }
Outcome FileAccess::tryInsert() { return doInsert(true, false); }
Outcome FileAccess::add() { return doInsert(false, true); }
Outcome FileAccess::tryAdd() { return doInsert(false, false); }

Outcome FileAccess::addIfAbsent() {
  quietDuplicate_ = true;
  const int rc = doInsert(false, true);
  quietDuplicate_ = false;
  return rc;
}

Outcome FileAccess::tryAddWithServerValue(std::string_view field, std::string_view expression) {
  for (size_t i = 0; i < meta_.fields.size(); ++i)
    if (meta_.fields[i].name == field) return doInsert(false, false, static_cast<int>(i), expression);
  ruleText_ = std::string(meta_.label) + " has no field " + std::string(field);
  return fail(errcode::FieldRule, false);  // no such field: nothing is sent
}

int FileAccess::doUpdate(bool show) {
  errorCode_ = 0;
  dbError_.clear();
  if (!hasPosition_) return fail(errcode::NoRecord, show);
  if (int rc = refuseInvalidText(false, show); rc != Level::Benign) return rc;
  if (int rc = checkUniqueKeys(show, true); rc != Level::Benign) return rc;
  std::vector<db::Param> params;
  for (const auto& f : meta_.fields) params.push_back(fieldParam(buffer_, f));
  for (auto& p : identityParams(saved_.get())) params.push_back(p);
  db::Statement& st = cached(updateOneRowSql(meta_, identityWhere()));
  if (!st.execute(params)) return driverFail(st.error(), show);
  rememberPosition();
  autoIncAdded_ = false;
  return Level::Benign;
}

Outcome FileAccess::update() { return doUpdate(true); }
Outcome FileAccess::tryUpdate() { return doUpdate(false); }

int FileAccess::doDelete(bool show) {
  errorCode_ = 0;
  dbError_.clear();
  if (!hasPosition_) return fail(errcode::NoRecord, show);
  db::Statement& st = cached(deleteOneRowSql(meta_, identityWhere()));
  if (!st.execute(identityParams(saved_.get()))) return driverFail(st.error(), show);
  hasPosition_ = false;
  autoIncAdded_ = false;
  return Level::Benign;
}

Outcome FileAccess::deleteRecord() { return doDelete(true); }
Outcome FileAccess::tryDelete() { return doDelete(false); }

void FileAccess::primeFields() {
  for (const auto& d : meta_.defaults) setFieldFromValue(buffer_, meta_.fields[d.field], d.value);
}

int FileAccess::primeAutoInc(bool show) {
  for (const auto& k : meta_.keys) {
    if (k.autoNumber == 0) continue;
    const FieldMeta& target = meta_.fields[k.components[k.autoNumber - 1].field];
    long long lastTried = 0;
    for (;;) {
      for (int attempt = 0; attempt < kAutoNumberTries; ++attempt) {
        std::string where = keyEquals(meta_, k, k.autoNumber - 1);
        std::vector<db::Param> params;
        for (int i = 0; i < k.autoNumber - 1; ++i)
          params.push_back(fieldParam(buffer_, meta_.fields[k.components[i].field]));
        db::Statement& st = cached("SELECT MAX(" + quoted(target.name) + ") FROM " + quoted(meta_.sqlName) +
                                   (where.empty() ? "" : " WHERE " + where));
        if (!st.execute(params) || !st.fetch()) return driverFail(st.error(), show);
        long long last = st.integer(1).value_or(0);
        st.closeCursor();
        // After a collision the next try is past the number that collided, even when
        // the other writer's row is not yet visible to this read.
        lastTried = std::max(last + 1, lastTried + 1);
        setFieldFromText(buffer_, target, std::to_string(lastTried));
        if (doInsert(false, false) == Level::Benign) {
          autoIncAdded_ = true;
          return Level::Benign;
        }
        if (errorCode_ != errcode::DuplicateKey) return driverFail(dbError_, show);
        // Two writers numbering the same group go in step; a short random pause lets
        // the next attempt see the other's row instead of colliding with it again.
        thread_local std::minstd_rand jitter(std::random_device{}());
        std::this_thread::sleep_for(std::chrono::milliseconds(1 + jitter() % 8));
      }
      if (!show) return Level::Notify;
      auto* e = errors();
      e->setFile(meta_.label);
      e->setKey(k.messageName);
      e->setErrorText(errorText());
      // "Try Again?" waits for a person: asked inside the thread's transaction it would
      // hold the work's locks meanwhile. There the failure is told (once the work has
      // ended) and the work decides.
      if (db::Connection::forThread().inTransaction()) {
        e->throwMessage(Msg::DriverError);
        return Level::Notify;
      }
      if (e->throwMessage(Msg::AutoIncFailed) != Level::User) return Level::Notify;
    }
  }
  return Level::Benign;
}

int FileAccess::doPrime(bool keep, bool show) {
  if (!keep) clearRecord(buffer_, meta_);
  hasPosition_ = false;
  autoIncAdded_ = false;
  primeFields();
  return primeAutoInc(show);
}

Outcome FileAccess::primeRecord(bool keep) { return doPrime(keep, true); }
Outcome FileAccess::tryPrimeRecord(bool keep) { return doPrime(keep, false); }

Outcome FileAccess::cancelAutoInc() {
  if (!autoIncAdded_) return Level::Benign;
  autoIncAdded_ = false;
  return doDelete(false);
}

bool FileAccess::duplicateKeyTest(KeyId key) {
  const KeyMeta& k = keyOf(key);
  std::string where = keyEquals(meta_, k);
  std::vector<db::Param> params;
  for (const auto& c : k.components) params.push_back(fieldParam(buffer_, meta_.fields[c.field]));
  if (hasPosition_) {
    where += " AND NOT (" + identityWhere() + ")";
    for (auto& p : identityParams(saved_.get())) params.push_back(p);
  }
  db::Statement& st = cached("SELECT 1 FROM " + quoted(meta_.sqlName) + " WHERE " + where + " LIMIT 1");
  // A check the database refused cannot vouch for the key: it answers "taken", and the
  // error code says why.
  if (!st.execute(params)) {
    driverFail(st.error(), false);
    return true;
  }
  bool taken = st.fetch();
  st.closeCursor();
  if (!taken && st.failed()) {
    driverFail(st.error(), false);
    return true;
  }
  return taken;
}

Outcome FileAccess::sendSql(std::string_view sql, const std::vector<db::Param>& params) {
  errorCode_ = 0;
  dbError_.clear();
  auto& c = db::Connection::forThread();
  if (db::Connection::transactionWord(sql) != db::Connection::TxWord::None) {
    if (!c.execute(sql)) return driverFail(c.lastError(), false);
    return Level::Benign;
  }
  // Procedures send the same few statements again and again with other values: each
  // text is prepared once per thread and table. Texts built with changing conditions
  // would grow the cache without bound, so it starts afresh past a limit.
  constexpr size_t kMostCarriers = 32;
  std::string text(sql);
  auto it = carriers_.find(text);
  if (it == carriers_.end()) {
    if (carriers_.size() >= kMostCarriers) carriers_.clear();
    it = carriers_.emplace(text, std::make_unique<db::Statement>()).first;
  }
  carrier_ = it->second.get();
  carrierRowRead_ = false;
  bool ok = carrier_->prepared() ? carrier_->execute(params) : carrier_->run(text, params);
  if (!ok) {
    db::DbError e = carrier_->error();
    carriers_.erase(it);  // a failed text is prepared afresh next time
    carrier_ = nullptr;
    return driverFail(e, false);
  }
  return Level::Benign;
}

Outcome FileAccess::nextRow() {
  errorCode_ = 0;
  if (!carrier_) return fail(errcode::NoMoreRows, false);
  if (!carrier_->fetch()) {
    if (carrier_->failed()) return driverFail(carrier_->error(), false);
    // A statement that found no row at all leaves no earlier row in the buffer (after
    // rows were read, the last one stays, as a loop over them expects).
    if (!carrierRowRead_) {
      clearRecord(buffer_, meta_);
      forgetPosition();
    }
    return fail(errcode::NoMoreRows, false);
  }
  carrierRowRead_ = true;
  if (!readRow(*carrier_, buffer_)) return driverFail(carrier_->error(), false);
  rememberPosition();  // a row read by the carrier can be updated or deleted like a fetched one
  return Level::Benign;
}

}  // namespace vok::table
