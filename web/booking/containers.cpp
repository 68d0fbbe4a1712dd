// The containers of the job being booked: BrowseINV_CONT and UpdateINV_CONT.
#include "web/booking/containers.h"

#include <string>

#include "dictionary/reads/inv_cont.h"
#include "dictionary/tables/container_type.h"
#include "platform/web/record_page.h"
#include "web/booking/booking_pages.h"
#include "web/booking/job_line_forms.h"
#include "web/booking/job_line_lists.h"
#include "web/booking/job_line_positions.h"
#include "web/booking/job_lines.h"

namespace vok::booking {

using dict::INV_CONT_Record;
using web::FormCall;
using web::FormField;
using web::RequestContext;

namespace {

using ContainerChoices = std::vector<std::pair<std::string, std::string>>;

// Tells the shared position code how containers are numbered: the table, the lowest position (1,
// where extra legs start at 3), the field that carries a message, the text for a full job, and
// access to the row buffer. The form's prime and its insert both use it, so the position shown and
// the one stored follow the same rules.
const LinePositions& containerPositions() {
  // Built on the first call and kept for the life of the process, so the returned reference stays
  // valid. The last two functions work on the shared INV_CONT buffer, not on a record passed in;
  // the cast to eight bits is why positions end at 255.
  static const LinePositions p{
      "inv_cont",
      1,
      &INV_CONT_Record::CONTAINER_NO,
      "No further container can be added: the job's containers take every position up to 255.",
      []() -> table::FileAccess& { return ACCESS_INV_CONT; },
      [] { return static_cast<int>(INV_CONT.POSITION); },
      [](int position) { INV_CONT.POSITION = static_cast<std::uint8_t>(position); }};
  return p;
}

// "--Select Type--" (no type), then the container types in their key's order, which
// ignores letter case.
ContainerChoices containerTypeChoices(RequestContext&) {
  ContainerChoices out{{"", "--Select Type--"}};
  // The key has to be set before the first next(), which then walks the table from its start.
  ACCESS_CONTAINER_TYPE.set(dict::CONTAINER_TYPE_Record::PRIMARY_KEY);
  while (ACCESS_CONTAINER_TYPE.next().done()) {
    // Each next() refills the one CONTAINER_TYPE buffer, so the text is copied out before the
    // following read. The same text serves as stored value and as label.
    const std::string type(CONTAINER_TYPE.TYPE.clip());
    out.emplace_back(type, type);
  }
  return out;
}

// A date field, shown and typed day/month/four-digit year, or chosen in its calendar.
FormField containerDateField(const web::RecordPage<INV_CONT_Record>& page, vok::Date INV_CONT_Record::*member,
                             const char* prompt, bool sameRow) {
  FormField f = page.field(member, prompt, "@D6", "dd/mm/yyyy");
  f.sameRow = sameRow;
  f.datePicker = true;
  return f;
}

// The time counterpart of containerDateField, without a typing hint or a calendar.
FormField containerTimeField(const web::RecordPage<INV_CONT_Record>& page, vok::Time INV_CONT_Record::*member,
                             const char* prompt, bool sameRow) {
  FormField f = page.field(member, prompt, "@T1B");
  f.sameRow = sameRow;
  return f;
}

}  // namespace

std::shared_ptr<const web::ListDecl> containerList() {
  using dict::INV_CONT_Record;
  using web::sortedColumn;
  // The job filter and the permission come from jobLineList; only the columns are the containers'
  // own.
  auto l = jobLineList<INV_CONT_Record>("BrowseINV_CONT", "UpdateINV_CONT", Permission::Containers);
  l->columns = {sortedColumn("CONTAINER NO", &INV_CONT_Record::CONTAINER_NO, 1, "CONTAINER NO"),
                sortedColumn("CONTAINER TYPE", &INV_CONT_Record::CONTAINER_TYPE, 2, "CONTAINER TYPE"),
                sortedColumn("FCL LCL", &INV_CONT_Record::FCL_LCL, 3, "FCL LCL"),
                sortedColumn("IMP EXP", &INV_CONT_Record::IMP_EXP, 4, "IMP EXP"),
                sortedColumn("VESSEL NAME", &INV_CONT_Record::VESSEL_NAME, 5, "VESSEL NAME"),
                sortedColumn("PORT", &INV_CONT_Record::PORT, 6, "PORT")};
  return l;
}

std::shared_ptr<const web::FormDecl> containerForm() {
  using R = INV_CONT_Record;
  auto f = std::make_shared<web::FormDecl>();
  f->procedure = "UpdateINV_CONT";
  f->heading = "Update Container";
  f->tabStyle = 2;
  f->cancelButton = true;
  web::RecordPage<R> page(*f, ACCESS_INV_CONT, INV_CONT);
  page.key(&R::ID, R::ID_KEY);
  // The insert function below keeps its own copy of this, as it runs long after containerForm has
  // returned.
  const JobLineForm<R> line{&R::JOB_NO, &R::CONTAINER_NO};
  bindToFormJob(*f, page, line, Permission::Containers);

  // A new container's position is given when it is written (one above the job's highest).
  FormField position = page.field(&R::POSITION, "Position on List", "@n3");
  position.readOnlyOnInsert = true;
  position.sameRow = true;
  FormField type = page.field(&R::CONTAINER_TYPE, "Container Type");
  type.kind = web::FieldKind::Select;
  // The function itself is handed over, not its result, so no container type is read while the
  // form is being declared.
  type.choices = containerTypeChoices;
  type.sameRow = true;
  FormField impExp = page.field(&R::IMP_EXP, "Import/Export");
  impExp.kind = web::FieldKind::Select;
  // There is no blank choice here, unlike the container type, which may stay empty.
  impExp.required = true;
  impExp.choices = [](RequestContext&) { return ContainerChoices{{"IMP", "IMP"}, {"EXP", "EXP"}}; };
  FormField port = page.field(&R::PORT, "Port");
  port.sameRow = true;
  // The fields are copied into the tab at this point, so any setting on position, type, impExp or
  // port must come before it. A field marked sameRow depends on its place in this order, as with
  // each time after its date.
  f->tabs = {{"Container",
              {page.shown(&R::JOB_NO, "Job Number", "@n_10"), position,
               page.field(&R::CONTAINER_NO, "Container Number"), type, impExp,
               page.field(&R::VESSEL_NAME, "Vessel Name"), port,
               containerDateField(page, &R::ETA_DATE, "ETA Date", false),
               containerTimeField(page, &R::ETA_TIME, "ETA Time", true),
               containerDateField(page, &R::FIRST_AVAILABLE_DATE, "First available date", false),
               containerDateField(page, &R::LAST_AVAILABLE_DATE, "Storage starts on", true),
               containerDateField(page, &R::SLOT_DATE, "Slot Date", false),
               containerTimeField(page, &R::SLOT_TIME, "Slot Time", true)}}};
  // A new container of the booking form's job, imported unless the clerk chooses otherwise;
  // the position shown is the one it would take now.
  f->prime = [](RequestContext& ctx, FormCall& call) {
    const auto job = formJob(ctx);
    call.set(&R::JOB_NO, job ? std::to_string(*job) : std::string());
    // With containers up to position 4, this proposes 5. Nothing is reserved by it. Without a job,
    // or when the result is not above 0, the position is left blank.
    const int next = job ? proposedLinePosition(containerPositions(), *job) : 0;
    call.set(&R::POSITION, next > 0 ? std::to_string(next) : std::string());
    call.set(&R::IMP_EXP, "IMP");
    // The empty value selects "--Select Type--".
    call.set(&R::CONTAINER_TYPE, "");
  };
  // Written under the job its instance holds (never the request's) at the next position.
  page.insert([line](RequestContext& ctx, FormCall& call, R& container) {
    const std::uint32_t job = instanceJob(call, line);
    // Checked again at the write, since the job may have closed to changes after the form was
    // opened. A non-empty text is the reason shown to the clerk, and no row is written.
    if (const std::string why = linesClosed(ctx, job); !why.empty()) {
      call.fail(line.shownAt, why);
      return web::WriteResult::Failed;
    }
    container.ID = 0;
    container.JOB_NO = job;
    // The position is worked out afresh, so it can differ from the one shown: if two forms both
    // showed 5, the first saved takes 5 and the second 6.
    return insertLineAtNextPosition(ctx, call, containerPositions(), job);
  });
  return f;
}

}  // namespace vok::booking
