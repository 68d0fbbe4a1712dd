#pragma once
// The record form: one row of one table, driven by the request its caller left in
// GLOBALREQUEST (1 insert, 2 change, 3 delete, 6 view).
//   - The title says what happens: "Record Will Be Added", "Record Will Be Changed",
//     "View Record" (actionMessage() may say it in the form's own words).
//   - PRIMEUPDATE: an insert starts from whatever the caller left in the buffer (the
//     list primed it) plus the form's primeFields(); a change keeps the loaded row; a
//     delete asks "Confirm Delete", deletes through the relation object and ends the
//     form before its window opens.
//   - OK copies the controls into the buffer and takes the field-history copy; a view
//     closes. TAKECOMPLETED validates and writes through the access object (insert) or
//     the relation object (change); a refused write keeps the form open at its first
//     field; a change that changed nothing writes nothing and answers cancelled.
//   - Cancel with changes asks, by form style: A "Are you sure you want to cancel?",
//     B "Do you want to save the changes to this record?" (Yes saves). Text an entry
//     refused and still holds is a change too.
//   - The history key (Ctrl+H in style A, Ctrl+' in style B) puts back a field's value
//     from the last record stored through this form on this thread.
//   - After a save, a deletion or a declined deletion, the refresh list goes out.
//   - The form keeps the row it opened (change, view, delete) and writes to it, never
//     to whatever row windows opened from the form read into the table's access object
//     meanwhile (look-ups, selections). A change writes only the columns that differ
//     from the row as opened, and only while the row, locked for the write, still holds
//     what the form read in those columns; when another operator changed one of them,
//     "Record Changed" says so, the form shows the row as it is now and stays open.
//   - Every insert, change and delete is one unit of work (db::runWork): a deadlock's
//     victim runs again, and a failure is told once, in plain words, whatever row it met
//     (the form's own, or one its guard or after-write step writes); the form then stays
//     open with what was typed. A form whose rows a business rule guards
//     (setWriteGuard) asks the guard first in that work: a refusal is told in the guard's
//     words and nothing is written.
#include <functional>
#include <string>
#include <vector>

#include "platform/db/work.h"
#include "platform/table/record_copy.h"
#include "platform/table/relation_access.h"
#include "platform/ui/patterns/look_up.h"
#include "platform/ui/window_manager.h"

namespace vok::ui {

enum class FormStyle { A, B };

class RecordForm : public WindowManager {
 public:
  RecordForm(std::string procedure, Window& window, table::RelationAccess& relation, FormStyle style,
             std::string refreshList);

  table::FileAccess& access() { return relation_.file(); }
  // The row the form opened, as it was read (renewed by a save and by a reload).
  const void* openedRecord() const { return opened_.get(); }
  table::RelationAccess& relation() { return relation_; }
  FormStyle style() const { return style_; }
  // The rights bit that gates writing on a protected form (bit 1 "Update" unless set);
  // kNoWriteRight: writing needs no right beyond access.
  static constexpr int kNoWriteRight = -1;
  void setWriteRight(int bit) { writeRight_ = bit; }
  int writeRight() const { return writeRight_; }
  bool mayWrite() const { return writeRight_ < 0 || allowed(writeRight_); }
  Key historyKey() const { return style_ == FormStyle::A ? Key::CtrlH : Key::CtrlApostrophe; }
  // The form's own titles for an insert and a change ("Adding a Job Record"); a view
  // is always "View Record".
  void setActionWords(std::string insert, std::string change) {
    insertWords_ = std::move(insert);
    changeWords_ = std::move(change);
  }
  // Asked inside each write's unit of work, before the row is written (a delete after
  // its confirmation): false stops the write, the guard having refused the work with
  // what the operator is told, or a step of it having failed.
  using WriteGuard = std::function<bool(db::Work&)>;
  void setWriteGuard(WriteGuard guard) { writeGuard_ = std::move(guard); }
  // Run inside an insert's or change's unit of work once the row is written, for what
  // belongs with the row: false undoes the write, a step having failed in the words the
  // operator is told (db::Work::step with a caption and message). A form so writes its
  // row and what follows from it together without holding a work open around its own
  // questions.
  using AfterWrite = std::function<bool(db::Work&)>;
  void setAfterWrite(AfterWrite after) { afterWrite_ = std::move(after); }
  // `field` (an entry bound to a code field) is looked up in `table` when the operator
  // leaves it, and with `when` AlsoOnOk in OK's pass over every field too; `cancelled`
  // says what a cancelled selection leaves in the field (see look_up.h). A form that
  // only shows its record looks nothing up.
  void addLookUp(Control& field, LookUpTable table, LookUpWhen when = LookUpWhen::FieldAccepted,
                 LookUpCancelled cancelled = LookUpCancelled::KeepsCode) {
    lookUps_.add(field, std::move(table), when, cancelled);
  }

 protected:
  int init() override;
  int kill() override;
  int takeAccepted(Control& c) override;
  int takeCompleted() override;
  int takeCloseEvent() override;
  bool holdsChanges() const override;
  int takeAlertKey(Key key, Control* focus) override;

  virtual std::string actionMessage() const;
  // PRIMEUPDATE: anything but Benign ends the form before it opens.
  virtual int primeUpdate();
  // Fields a new record starts with, beyond the table's defaults.
  virtual void primeFields() {}
  void sendRefresh();
  bool changed() const;  // the buffer differs from the primed record

  // Writes the buffer's changes over the opened row (see above). Changed: another
  // operator's change was in the way; the form was told and shows the row again.
  // Gone: the row was deleted meanwhile; the form was told. Refused: the access
  // layer's error code says why.
  enum class Write { Done, Refused, Changed, Gone };
  Write writeChanges();
  // After the form has been loaded again with the row as it is now: a form that keeps
  // its own copies of the opened record renews them here.
  virtual void recordReloaded() {}

  // Runs the look-up declared on `c`, if any: Notify when it kept the focus there.
  int takeLookUp(Control& c);

 private:
  FieldLookUps lookUps_;

  int save();
  // Runs `write` (an access object's insert, update or delete, answering its level) as
  // one unit of work, behind the write guard; a refusal of the guard, a failure of the
  // after-write step or of the commit is told here, and a database failure of the write
  // by the access layer: each answers Notify with `refused_` set.
  int guarded(const std::function<int()>& write, bool rowWritten = false);
  void discard();
  std::string subjectOf(const std::string& declaredTitle);
  void keepOpenedRow();
  bool reload();

  table::RelationAccess& relation_;
  FormStyle style_;
  std::string refreshList_;
  table::RecordCopy primed_;
  table::RecordCopy opened_;
  bool relationOpened_ = false;
  WriteGuard writeGuard_;
  AfterWrite afterWrite_;
  bool refused_ = false;
  int writeRight_ = 1;
  std::string insertWords_ = "Record Will Be Added";
  std::string changeWords_ = "Record Will Be Changed";
};

}  // namespace vok::ui
