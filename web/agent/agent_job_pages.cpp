// The agent portal's job pages over the kit's form and list engines; what an agent may
// change on a job is saved by agent_jobs.cpp.
#include <memory>

#include "dictionary/reads/inv.h"
#include "dictionary/reads/inv_packid.h"
#include "platform/base/picture.h"
#include "platform/web/form_engine.h"
#include "platform/web/form_instance.h"
#include "platform/web/html.h"
#include "platform/web/list_engine.h"
#include "platform/web/record_page.h"
#include "web/agent/agent_jobs.h"
#include "web/agent/agent_pages.h"
#include "web/portal/job_form_takeovers.h"
#include "web/portal/job_pages.h"
#include "web/portal/portal_values.h"

namespace vok::agent {

using web::FieldKind;
using web::FormCall;
using web::FormField;
using web::RequestContext;

namespace {

constexpr const char* kAgentForm = "Agent_UpdateINV";
constexpr const char* kAgentRefusal = "An agent cannot add, copy or delete jobs: the office books them.";
constexpr web::OwnField kIncompleteOnly{
    "INCOMPLETE_ONLY"};  // the selection's box (kept as the list's filter)

FormField agentField(std::string_view name, const char* prompt, int width, const char* comment = "",
                     bool beside = false) {
  FormField f;
  f.name = std::string(name);
  f.prompt = prompt;
  f.width = width;
  f.comment = comment;
  f.sameRow = beside;
  return f;
}

// ---- The job selection ----

std::shared_ptr<const web::FormDecl> jobSelection() {
  auto f = std::make_shared<web::FormDecl>();
  f->procedure = "Agent_JobSelection";
  f->loginRequired = true;
  FormField incomplete = agentField(kIncompleteOnly.name, "Select only Jobs with no POD", 1);
  incomplete.kind = FieldKind::Checkbox;  // ticked: "Y"
  FormField from =
      agentField(portal::kFromDate.name, "From Date", 10, "Use calendar icon to select starting date");
  FormField to = agentField(portal::kToDate.name, "To Date", 10, "Use calendar to select ending date");
  from.datePicker = to.datePicker = true;
  f->tabs = {{"Date Range", {from, to, incomplete}}};
  f->saveText = "Get Jobs";
  f->nextPage = "Agent_BrowseINV";
  f->beforeForm = [](RequestContext& ctx, FormCall&) {
    ctx.raw("<h3>");
    ctx.text("Leave dates empty to select all jobs for today.");
    ctx.raw("</h3>\r\n");
  };
  f->validate = portal::checkEnquiryDates;
  f->saved = [](RequestContext& ctx, FormCall& call) {
    portal::storeJobRange(ctx, call.text(portal::kFromDate), call.text(portal::kToDate));
    ctx.setSessionValue(kIncompleteOnly.name, call.text(kIncompleteOnly) == "Y" ? "Y" : "");
  };
  return f;
}

// ---- The agent's job list ----

std::function<std::string(std::string_view)> picture(const char* pic) {
  return [p = std::string(pic)](std::string_view v) { return format(v, p); };
}

// "yyyy-mm-dd|hh:mm:ss" as the list shows a milestone: "dd/mm/yyyy  hh:mm", blank
// without its date.
std::string showStamp(std::string_view dateAndTime) {
  const auto bar = dateAndTime.find('|');
  const Date d = Date::fromSql(dateAndTime.substr(0, bar));
  if (d.empty()) return {};
  const Time t = bar == std::string_view::npos ? Time() : Time::fromSql(dateAndTime.substr(bar + 1));
  return portal::showDate(d) + "  " + formatTime(t, "@T1");
}

// The four milestone dates ("pick-up|customs in|customs out|delivery") as their status.
std::string showStatus(std::string_view dates) {
  Date d[4];
  for (int i = 0; i < 4; ++i) {
    const auto bar = dates.find('|');
    d[i] = Date::fromSql(dates.substr(0, bar));
    dates = bar == std::string_view::npos ? std::string_view() : dates.substr(bar + 1);
  }
  return milestoneStatus(d[0], d[1], d[2], d[3]);
}

std::shared_ptr<const web::ListDecl> agentJobList() {
  auto l = std::make_shared<web::ListDecl>();
  l->procedure = "Agent_BrowseINV";
  using dict::INV_Record;
  using web::sortedColumn;
  l->keyedBy(&INV_Record::JOB_NO);
  l->columns = {
      web::onPhone(sortedColumn("Job No.", &INV_Record::JOB_NO, 5, "JOB_NO", true)),
      sortedColumn("Job Date", &INV_Record::JOB_DATE, 2, "JOB_DATE", false, portal::showSqlDate),
      sortedColumn("XRef Job No.", &INV_Record::XREF_JOB_NO, 18, "XREF JOB NO"),
      sortedColumn("Reference", &INV_Record::REFERENCE, 6, "REFERENCE"),
      sortedColumn("Items", &INV_Record::ITEMS, 8, "ITEMS", false, picture("@n4B")),
      sortedColumn("Weight", &INV_Record::WEIGHT, 9, "WEIGHT", false, picture("@n10.1B")),
      sortedColumn("Cubic Metres", &INV_Record::CUBIC, 10, "CUBIC", false, picture("@n8.3B")),
      sortedColumn("From City/Town", &INV_Record::FR_LOC, 11, "FR_LOC"),
      sortedColumn("To City/Town", &INV_Record::TO_LOC, 12, "TO_LOC"),
      sortedColumn("To Company", &INV_Record::TO_DET1, 21, "TO DET 1"),
      // Worked out per row from the milestones; not sorted on (plain headings).
      web::joinedColumn("Picked Up", "PU_DATE_TIME", showStamp, &INV_Record::DATE_PICKED_UP,
                        &INV_Record::TIME_PICKED_UP),
      web::joinedColumn("Delivered", "DEL_DATE_TIME", showStamp, &INV_Record::DATE_DELIVERED,
                        &INV_Record::TIME_DELIVERED),
      web::onPhone(web::joinedColumn("Status", "JOB_STATUS", showStatus, &INV_Record::DATE_PICKED_UP,
                                     &INV_Record::CUSTOM_ARRIVAL_DATE, &INV_Record::CUSTOM_CLEARED_DATE,
                                     &INV_Record::DATE_DELIVERED)),
      web::onPhone(sortedColumn("POD Name", &INV_Record::POD_NAME, 15, "POD NAME"))};
  // Without a sort chosen: by job date, then job number.
  l->orderedBy(&INV_Record::JOB_DATE, &INV_Record::JOB_NO);
  l->emptyRow = false;
  l->formPage = kAgentForm;
  // Each row's own "Update" button opens the job; the bar below the list has none.
  l->rowChangeText = "Update";
  l->headingOf = [](RequestContext& ctx) {
    return "Jobs from " + ctx.sessionValue("FromDate") + " to " + ctx.sessionValue("ToDate");
  };
  // The session's agent's jobs of the chosen range (only those without a delivery date
  // when asked); nothing before a range was chosen.
  l->filter = [](RequestContext& ctx) -> std::optional<web::ListFilter> {
    const std::string agent = sessionAgent(ctx);
    const Date from = Date::fromSql(ctx.sessionValue("FromDate_SQL"));
    const Date to = Date::fromSql(ctx.sessionValue("ToDate_SQL"));
    if (agent.empty() || from.empty() || to.empty()) return std::nullopt;
    auto rows = table::eq(&INV_Record::AGENT_CODE, agent) && table::ge(&INV_Record::JOB_DATE, from) &&
                table::le(&INV_Record::JOB_DATE, to);
    if (web::clipRight(ctx.sessionValue("INCOMPLETE_ONLY")) == "Y")
      rows = rows && table::isNull(&INV_Record::DATE_DELIVERED);
    return rows;
  };
  return l;
}

// ---- The job's pack IDs ----

std::shared_ptr<const web::ListDecl> packIdList() {
  auto l = std::make_shared<web::ListDecl>();
  l->procedure = "Agent_ViewPACKID";
  using dict::INV_PACKID_Record;
  using web::sortedColumn;
  l->keyedBy(&INV_PACKID_Record::ID);
  l->columns = {sortedColumn("Pack ID", &INV_PACKID_Record::PACK_ID, 1, "PACK ID"),
                sortedColumn("Items", &INV_PACKID_Record::ITEMS, 2, "ITEMS", false, picture("@N_5")),
                sortedColumn("Weight", &INV_PACKID_Record::WEIGHT, 3, "WEIGHT", false, picture("@n9.1")),
                sortedColumn("Cubic M3", &INV_PACKID_Record::CUBIC, 4, "CUBIC", false, picture("@n8.3")),
                sortedColumn("Length", &INV_PACKID_Record::LENGTH, 5, "LENGTH", false, picture("@n7.2")),
                sortedColumn("Width", &INV_PACKID_Record::WIDTH, 6, "WIDTH", false, picture("@n7.2")),
                sortedColumn("Height", &INV_PACKID_Record::HEIGHT, 7, "HEIGHT", false, picture("@n7.2")),
                sortedColumn("UOM", &INV_PACKID_Record::HEIGHT_UOM, 8, "HEIGHT UOM")};
  l->orderedBy(&INV_PACKID_Record::JOB_NO, &INV_PACKID_Record::PACK_ID);
  l->emptyText = "No Pack ID found";
  // The packs of the job the form shows, only while it is the session's agent's (none
  // otherwise).
  l->filter = [](RequestContext& ctx) -> std::optional<web::ListFilter> {
    const std::string agent = sessionAgent(ctx);
    const auto job = jobNumberOf(ctx.value(portal::kShownJob));
    if (agent.empty() || !job) return std::nullopt;
    if (!portal::jobOwnedBy(*job, &dict::INV_Record::AGENT_CODE, agent)) return std::nullopt;
    return table::eq(&INV_PACKID_Record::JOB_NO, *job);
  };
  return l;
}

// ---- The job form ----

// A list inside the form: the lines or packs of the job the form's instance opened.
std::function<void(RequestContext&, FormCall&)> listOfFormJob(std::shared_ptr<const web::ListDecl> list) {
  return [list](RequestContext& ctx, FormCall& call) {
    if (call.rowKey.empty()) return;
    ctx.setValue(portal::kShownJob, call.rowKey);
    web::ListEngine::draw(ctx, *list);
  };
}

using portal::beside;

FormField commented(FormField f, const char* comment) {
  f.comment = comment;
  return f;
}

// Why the job the form opened takes no save of the agent's, as it stands now; none while
// the agent may record and correct its milestones and proof of delivery.
std::optional<AgentRefusal> closedToAgent(RequestContext& ctx, const FormCall& call) {
  const auto no = jobNumberOf(call.rowKey);
  dict::INV_Record job;
  if (call.adding() || !no || !dict::readRow(job, *no).found) return std::nullopt;
  return agentJobClosed(job, sessionAgent(ctx));
}

std::shared_ptr<const web::FormDecl> agentJobForm(std::shared_ptr<const web::ListDecl> lines,
                                                  std::shared_ptr<const web::ListDecl> packs) {
  using R = dict::INV_Record;
  auto f = std::make_shared<web::FormDecl>();
  f->procedure = kAgentForm;
  f->heading = "Job Update";
  f->loginRequired = true;
  f->cancelButton = true;
  web::RecordPage<R> page(*f, ACCESS_INV, INV);
  page.key(&R::JOB_NO, R::JOB_NO_KEY);
  // A job opens only while it is the session's agent's.
  page.owned([](RequestContext& ctx, const R& job) {
    const std::string agent = sessionAgent(ctx);
    return !agent.empty() && agentCodeOf(job.AGENT_CODE.clip()) == agent;
  });
  // The save: only while the job as it stands (locked by the save) is still the agent's
  // and keeps its rules, and what the agent changed (the page writes nothing else) is
  // what the job's stage takes; then, in the same transaction, the events of the
  // milestones that write changed and the audit of a changed delivery.
  // A refusal of the job as a whole is shown at the POD name, the field an agent types most.
  page.beforeUpdate([](RequestContext& ctx, FormCall& call, const web::RecordPage<R>::Change& change) {
    AgentRefusal refusal;
    if (!agentMayWrite(change.stored, sessionAgent(ctx), refusal)) {
      call.fail(refusal.field.value_or(&R::POD_NAME), refusal.message);
      return;
    }
    if (const auto refused = agentChangeRefused(change.opened, change.row, change.stored))
      call.fail(refused->field.value_or(&R::POD_NAME), refused->message);
  });
  // A job the agent can no longer save (billed, a quote, or breaking its rules) opens
  // read-only and says why before anything is typed; the save still asks
  // the same of the row it locks, so a post of such a form is refused all the same.
  f->opened = [](RequestContext& ctx, FormCall& call) {
    if (closedToAgent(ctx, call)) call.viewOnly = true;
  };
  // The reason takes the focus (there is no field to type in), so the form opens on it.
  f->beforeForm = [](RequestContext& ctx, FormCall& call) {
    if (!call.viewOnly) return;
    if (const auto why = closedToAgent(ctx, call)) {
      ctx.raw("<div class=\"alert\" id=\"agent_job_closed\" tabindex=\"-1\" autofocus data-focus=\"1\">");
      ctx.text(why->message);
      ctx.raw("</div>\r\n");
    }
  };
  page.afterUpdate([](RequestContext& ctx, FormCall& call, const web::RecordPage<R>::Change& change) {
    if (!recordAgentSave(change.stored, change.row, ctx.login().LOGIN_ID.clip()))
      call.fail(&R::POD_NAME, "The job could not be saved. Please try again.");
  });
  FormField instructions = page.shown(&R::DRIVER_INSTR, "");
  instructions.kind = FieldKind::TextArea;
  const auto date = [&](Date R::*member, const char* prompt, bool blank) {
    FormField f = page.field(member, prompt, blank ? "@D6B" : "@D6", "dd/mm/yyyy");
    f.datePicker = true;
    return f;
  };
  const auto time = [&](Time R::*member, const char* prompt) {
    return beside(page.field(member, prompt, "@T1b", "hh:mm"));
  };
  f->tabs = {{"General Job Details",
              {page.shown(&R::JOB_NO, "Job No.", "@n_10"),
               beside(commented(page.shown(&R::JOB_SOURCE, "Job Class"),
                                "Must be one of  Local, Import, Export, Transit")),
               commented(page.shown(&R::JOB_DATE, "Job Date", "@D6"), "dd/mm/yyyy"),
               beside(commented(page.shown(&R::JOB_TYPE, "Job Type:"),
                                "Must be one of  LCL, FCL, LTL, FTL, LD, OTH")),
               page.shown(&R::TIME_READY, "Time Ready", "@T1"),
               beside(page.shown(&R::SERVICE_TYPE, "Service Type:")), page.shown(&R::REFERENCE, "Reference"),
               beside(page.shown(&R::CUSTOMS_FORMALITY, "Customs Formalities:")),
               page.shown(&R::XREF_JOB_NO, "XRef Job No.:"),
               beside(page.shown(&R::CUSTOM_CLEARED_BY, "Customs Clearance:"))}},
             {"Pickup Details and  Delivery Details",
              {page.shown(&R::FR_DET1, "From Company"), beside(page.shown(&R::TO_DET1, "To Company")),
               page.shown(&R::FR_DET2, "From Address"), beside(page.shown(&R::TO_DET2, "To Address")),
               page.shown(&R::FR_DET3, ""), beside(page.shown(&R::TO_DET3, "")), page.shown(&R::FR_DET4, ""),
               beside(page.shown(&R::TO_DET4, "")), page.shown(&R::FR_LOC, "City/Town"),
               beside(page.shown(&R::TO_LOC, "City/Town"))},
              {},
              {},
              {"Pickup Details", "Delivery Details"}},
             {"Shipment Lines", {}, listOfFormJob(lines)},
             {"Total Quantities",
              // In full, as the job holds them (a picture four wide showed 1500 items as "####").
              {page.shown(&R::ITEMS, "Total Items"), beside(page.shown(&R::WEIGHT, "Total Weight (in Kgs)")),
               beside(page.shown(&R::CUBIC, "Total Cubic Metres"))}},
             {"Driver Instructions and Pack ID's", {instructions}, listOfFormJob(packs)},
             // Picked up, delivered, then the customs milestones, as the form has always shown them.
             {"POD Details",
              {date(&R::DATE_PICKED_UP, "Date Picked Up", true), time(&R::TIME_PICKED_UP, "Time Picked Up"),
               date(&R::DATE_DELIVERED, "Date Delivered", false), time(&R::TIME_DELIVERED, "Time Delivered"),
               date(&R::CUSTOM_ARRIVAL_DATE, "Date Customs arrival", false),
               time(&R::CUSTOM_ARRIVAL_TIME, "Time Customs arrival"),
               date(&R::CUSTOM_CLEARED_DATE, "Date Customs cleared", false),
               time(&R::CUSTOM_CLEARED_TIME, "Time Customs cleared"),
               page.field(&R::POD_NAME, "POD Name", "@s20")}}};
  return f;
}

// The agent's form opens a job handed to the agent for change or view, or goes on with
// a form it drew; an insert, a copy or a delete is the office's.
bool asksNewOrGone(const RequestContext& ctx) {
  if (ctx.hasValue("Insert_btn") || ctx.hasValue("Copy_btn") || ctx.hasValue("Delete_btn")) return true;
  return !ctx.isPost() && !ctx.hasValue("Change_btn") && !ctx.hasValue("View_btn") &&
         !ctx.hasValue(web::kFormStateName);
}

void refuse(RequestContext& ctx) {
  ctx.raw("<div class=\"alert\" id=\"agent_refusal\">");
  ctx.text(kAgentRefusal);
  ctx.raw("</div>");
}

void addAgentJobForm(web::Routes& routes, std::shared_ptr<const web::FormDecl> form) {
  web::PageRoute r;
  r.procedure = form->procedure;
  r.names = {"agent_updateinv", "job_update"};
  r.loginRequired = true;
  r.title = "Update Job";
  r.post = [form](RequestContext& ctx) {
    if (!ctx.loggedIn()) {
      ctx.redirect(ctx.site().loginPage);
      return;
    }
    if (asksNewOrGone(ctx)) {
      ctx.status = 403;
      refuse(ctx);
      return;
    }
    web::FormEngine::post(ctx, *form);
  };
  r.parts = [form](RequestContext& ctx, std::string_view name) {
    return web::FormEngine::part(ctx, *form, name);
  };
  routes.addTag(form->procedure, [form](RequestContext& ctx) {
    if (!ctx.loggedIn()) return;
    if (asksNewOrGone(ctx)) {
      refuse(ctx);
      return;
    }
    web::FormEngine::draw(ctx, *form);
  });
  routes.addPage(std::move(r));
}

}  // namespace

std::string sessionAgent(const RequestContext& ctx) {
  return ctx.loggedIn() ? agentCodeOf(ctx.sessionValue("CurrentAgent")) : std::string();
}

void addAgentJobPages(web::Routes& routes) {
  web::FormEngine::add(routes, jobSelection(), {"agent_jobselection"}, "Job Selection");
  web::ListEngine::add(routes, agentJobList(), {"agent_browseinv", "jobbrowsing"}, "Job Browsing");
  auto lines = portal::shipmentLinesList(&dict::INV_Record::AGENT_CODE, sessionAgent);
  auto packs = packIdList();
  web::ListEngine::add(routes, lines, {"browseinv_detail"});
  web::ListEngine::add(routes, packs, {"agent_viewpackid"});
  addAgentJobForm(routes, agentJobForm(lines, packs));
}

}  // namespace vok::agent
