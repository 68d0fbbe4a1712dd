// The agent portal's job pages over the kit's form and list engines; what an agent may
// change on a job is saved by agent_jobs.cpp.
#include <memory>

#include "dictionary/tables/inv.h"
#include "platform/base/picture.h"
#include "platform/db/statement.h"
#include "platform/web/form_engine.h"
#include "platform/web/html.h"
#include "platform/web/list_engine.h"
#include "web/agent/agent_jobs.h"
#include "web/agent/agent_pages.h"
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
constexpr const char* kNotADate = "not a date (dd/mm/yyyy)";
constexpr const char* kNotATime = "not a time of day (hh:mm)";

// The four milestones' fields on the form, in the events' order, with their prompts.
struct MilestoneFields {
  const char* date;
  const char* datePrompt;
  const char* time;
  const char* timePrompt;
};
constexpr MilestoneFields kMilestoneFields[] = {
    {"INV:DATE_PICKED_UP", "Date Picked Up", "INV:TIME_PICKED_UP", "Time Picked Up"},
    {"INV:CUSTOM_ARRIVAL_DATE", "Date Customs arrival", "INV:CUSTOM_ARRIVAL_TIME", "Time Customs arrival"},
    {"INV:CUSTOM_CLEARED_DATE", "Date Customs cleared", "INV:CUSTOM_CLEARED_TIME", "Time Customs cleared"},
    {"INV:DATE_DELIVERED", "Date Delivered", "INV:TIME_DELIVERED", "Time Delivered"}};
// The session values that keep the milestones as the form opened them.
constexpr const char* kOpenedNames[4][2] = {{"SAVE_PU_DATE", "SAVE_PU_TIME"},
                                            {"SAVE_CA_DATE", "SAVE_CA_TIME"},
                                            {"SAVE_CC_DATE", "SAVE_CC_TIME"},
                                            {"SAVE_DEL_DATE", "SAVE_DEL_TIME"}};
constexpr const char* kOpenedPod = "SAVE_POD_NAME";

FormField agentField(const char* name, const char* prompt, int width, const char* comment = "",
                     bool beside = false) {
  FormField f;
  f.name = name;
  f.prompt = prompt;
  f.width = width;
  f.comment = comment;
  f.sameRow = beside;
  return f;
}

// A field the agent only reads.
FormField shown(const char* name, const char* prompt, int width, bool beside = false,
                const char* comment = "") {
  FormField f = agentField(name, prompt, width, comment, beside);
  f.readOnly = true;
  return f;
}

// ---- The job selection ----

std::shared_ptr<const web::FormDecl> jobSelection() {
  auto f = std::make_shared<web::FormDecl>();
  f->procedure = "Agent_JobSelection";
  f->loginRequired = true;
  FormField incomplete = agentField("INCOMPLETE_ONLY", "Select only Jobs with no POD", 1);
  incomplete.kind = FieldKind::Select;
  incomplete.choices = [](RequestContext&) {
    return std::vector<std::pair<std::string, std::string>>{{"", "No"}, {"Y", "Yes"}};
  };
  f->tabs = {{"Date Range",
              {agentField("FROM_DATE", "From Date", 10, "Use calendar icon to select starting date"),
               agentField("TO_DATE", "To Date", 10, "Use calendar to select ending date"), incomplete}}};
  f->saveText = "Get Jobs";
  f->nextPage = "Agent_BrowseINV";
  f->beforeForm = [](RequestContext& ctx, FormCall&) {
    ctx.raw("<h3>");
    ctx.text("Leave dates empty to select all jobs for today.");
    ctx.raw("</h3>\r\n");
  };
  f->saved = [](RequestContext& ctx, FormCall& call) {
    portal::storeJobRange(ctx, call.field("FROM_DATE"), call.field("TO_DATE"));
    ctx.setSessionValue("INCOMPLETE_ONLY", call.field("INCOMPLETE_ONLY") == "Y" ? "Y" : "");
  };
  return f;
}

// ---- The agent's job list ----

web::ListColumn listColumn(const char* caption, const char* field, const char* sqlColumn, int sort,
                           const char* sortExpression, const char* tipWord,
                           std::function<std::string(std::string_view)> format = {}, bool right = false) {
  web::ListColumn c;
  c.caption = caption;
  c.field = field;
  c.column = sqlColumn;
  c.sortNumber = sort;
  c.sortExpression = sortExpression;
  if (tipWord && *tipWord) c.tip = std::string("Click here to sort by ") + tipWord;
  c.format = std::move(format);
  c.rightJustify = right;
  return c;
}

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
  l->table = "inv";
  l->keyField = "INV:JOB_NO";
  l->keyColumn = "JOB_NO";
  l->uniqueColumns = {"JOB_NO"};
  l->columns = {
      listColumn("Job No.", "INV:JOB_NO", "JOB_NO", 5, "JOB_NO", "JOB_NO", {}, true),
      listColumn("Job Date", "INV:JOB_DATE", "JOB_DATE", 2, "JOB_DATE", "JOB_DATE", portal::showSqlDate),
      listColumn("XRef Job No.", "INV:XREF_JOB_NO", "XREF_JOB_NO", 18, "UPPER(XREF_JOB_NO)", "XREF JOB NO"),
      listColumn("Reference", "INV:REFERENCE", "REFERENCE", 6, "UPPER(REFERENCE)", "REFERENCE"),
      listColumn("Items", "INV:ITEMS", "ITEMS", 8, "ITEMS", "ITEMS", picture("@n4B")),
      listColumn("Weight", "INV:WEIGHT", "WEIGHT", 9, "WEIGHT", "WEIGHT", picture("@n10.1B")),
      listColumn("Cubic Metres", "INV:CUBIC", "CUBIC", 10, "CUBIC", "CUBIC", picture("@n8.3B")),
      listColumn("From City/Town", "INV:FR_LOC", "FR_LOC", 11, "UPPER(FR_LOC)", "FR_LOC"),
      listColumn("To City/Town", "INV:TO_LOC", "TO_LOC", 12, "UPPER(TO_LOC)", "TO_LOC"),
      listColumn("To Company", "INV:TO_DET1", "TO_DET1", 21, "UPPER(TO_DET1)", "TO DET 1"),
      // Worked out per row from the milestones; not sorted on.
      listColumn("Picked Up", "PU_DATE_TIME",
                 "CONCAT_WS('|', IFNULL(DATE_PICKED_UP, ''), IFNULL(TIME_PICKED_UP, ''))", 0, "", "",
                 showStamp),
      listColumn("Delivered", "DEL_DATE_TIME",
                 "CONCAT_WS('|', IFNULL(DATE_DELIVERED, ''), IFNULL(TIME_DELIVERED, ''))", 0, "", "",
                 showStamp),
      listColumn("Status", "JOB_STATUS",
                 "CONCAT_WS('|', IFNULL(DATE_PICKED_UP, ''), IFNULL(CUSTOM_ARRIVAL_DATE, ''), "
                 "IFNULL(CUSTOM_CLEARED_DATE, ''), IFNULL(DATE_DELIVERED, ''))",
                 0, "", "", showStatus),
      listColumn("POD Name", "INV:POD_NAME", "POD_NAME", 15, "UPPER(POD_NAME)", "POD NAME")};
  // Without a sort chosen: by job date, then job number.
  l->defaultOrder = "JOB_DATE, JOB_NO";
  l->emptyRow = false;
  l->formPage = kAgentForm;
  l->changeText = "Update";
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
    web::ListFilter f{"AGENT_CODE = ? AND JOB_DATE >= ? AND JOB_DATE <= ?",
                      {agent, from.toSql(), to.toSql()}};
    if (web::clipRight(ctx.sessionValue("INCOMPLETE_ONLY")) == "Y") f.sql += " AND DATE_DELIVERED IS NULL";
    return f;
  };
  return l;
}

// ---- The job's pack IDs ----

std::shared_ptr<const web::ListDecl> packIdList() {
  auto l = std::make_shared<web::ListDecl>();
  l->procedure = "Agent_ViewPACKID";
  l->table = "inv_packid";
  l->keyField = "IPK:ID";
  l->keyColumn = "ID";
  l->uniqueColumns = {"ID"};
  l->columns = {listColumn("Pack ID", "IPK:PACK_ID", "PACK_ID", 1, "UPPER(PACK_ID)", "PACK ID"),
                listColumn("Items", "IPK:ITEMS", "ITEMS", 2, "ITEMS", "ITEMS", picture("@N_5")),
                listColumn("Weight", "IPK:WEIGHT", "WEIGHT", 3, "WEIGHT", "WEIGHT", picture("@n9.1")),
                listColumn("Cubic M3", "IPK:CUBIC", "CUBIC", 4, "CUBIC", "CUBIC", picture("@n8.3")),
                listColumn("Length", "IPK:LENGTH", "LENGTH", 5, "LENGTH", "LENGTH", picture("@n7.2")),
                listColumn("Width", "IPK:WIDTH", "WIDTH", 6, "WIDTH", "WIDTH", picture("@n7.2")),
                listColumn("Height", "IPK:HEIGHT", "HEIGHT", 7, "HEIGHT", "HEIGHT", picture("@n7.2")),
                listColumn("UOM", "IPK:HEIGHT_UOM", "HEIGHT_UOM", 8, "UPPER(HEIGHT_UOM)", "HEIGHT UOM")};
  l->defaultOrder = "JOB_NO, UPPER(PACK_ID)";
  l->emptyText = "No Pack ID found";
  // The packs of the job the form opened, only while it is the session's agent's.
  l->filter = [](RequestContext& ctx) -> std::optional<web::ListFilter> {
    const std::string agent = sessionAgent(ctx);
    const auto job = jobNumberOf(ctx.sessionValue(std::string(kAgentForm) + "_Key"));
    if (agent.empty() || !job) return std::nullopt;
    return web::ListFilter{
        "JOB_NO = ? AND EXISTS (SELECT 1 FROM inv WHERE inv.JOB_NO = ? AND inv.AGENT_CODE = ?)",
        {*job, *job, agent}};
  };
  return l;
}

// ---- The job form ----

// A side's company, first two lines and city/town from the job's client's address
// book when the job's company names an address-book row by its id.
void addressBookSide(FormCall& call, const std::string& client, const char* side) {
  const std::string company(web::clipRight(call.field(std::string("INV:") + side + "_DET1")));
  const auto id = jobNumberOf(company);
  if (!id) return;
  db::Statement st;
  if (!st.run("SELECT DET1, DET2, DET3, LOC FROM pudeladdr WHERE REC_ID = ? AND CLIENT_CODE = ?",
              {*id, client}) ||
      !st.fetch())
    return;
  const std::string p = std::string("INV:") + side;
  call.fields.set(p + "_DET1", std::string(web::clipRight(st.text(1).value_or(""))));
  call.fields.set(p + "_DET2", std::string(web::clipRight(st.text(2).value_or(""))));
  call.fields.set(p + "_DET3", std::string(web::clipRight(st.text(3).value_or(""))));
  call.fields.set(p + "_LOC", std::string(web::clipRight(st.text(4).value_or(""))));
}

std::string amountText(const Decimal& d, const char* pic) { return format(d.toString(), pic); }

std::string trimmedLeft(std::string s) {
  const auto at = s.find_first_not_of(' ');
  return at == std::string::npos ? std::string() : s.substr(at);
}

// The job in INV as the form shows it; the milestones and POD name as it opened them
// are kept for the save.
void agentJobToFields(RequestContext& ctx, FormCall& call) {
  auto& f = call.fields;
  f.set("INV:JOB_NO", std::to_string(INV.JOB_NO));
  f.set("INV:JOB_SOURCE", INV.JOB_SOURCE.clip());
  f.set("INV:JOB_DATE", portal::showDate(INV.JOB_DATE));
  f.set("INV:JOB_TYPE", INV.JOB_TYPE.clip());
  f.set("INV:TIME_READY", portal::showTime(INV.TIME_READY));
  f.set("INV:SERVICE_TYPE", INV.SERVICE_TYPE.clip());
  f.set("INV:REFERENCE", INV.REFERENCE.clip());
  f.set("INV:CUSTOMS_FORMALITY", INV.CUSTOMS_FORMALITY.clip());
  f.set("INV:XREF_JOB_NO", INV.XREF_JOB_NO.clip());
  f.set("INV:CUSTOM_CLEARED_BY", INV.CUSTOM_CLEARED_BY.clip());
  f.set("INV:FR_DET1", INV.FR_DET1.clip());
  f.set("INV:FR_DET2", INV.FR_DET2.clip());
  f.set("INV:FR_DET3", INV.FR_DET3.clip());
  f.set("INV:FR_DET4", INV.FR_DET4.clip());
  f.set("INV:FR_LOC", INV.FR_LOC.clip());
  f.set("INV:TO_DET1", INV.TO_DET1.clip());
  f.set("INV:TO_DET2", INV.TO_DET2.clip());
  f.set("INV:TO_DET3", INV.TO_DET3.clip());
  f.set("INV:TO_DET4", INV.TO_DET4.clip());
  f.set("INV:TO_LOC", INV.TO_LOC.clip());
  f.set("INV:ITEMS", trimmedLeft(format(INV.ITEMS, "@n4")));
  f.set("INV:WEIGHT", trimmedLeft(amountText(INV.WEIGHT.value(), "@n8.1")));
  f.set("INV:CUBIC", trimmedLeft(amountText(INV.CUBIC.value(), "@n7.3")));
  f.set("INV:DRIVER_INSTR", INV.DRIVER_INSTR.clip());
  const AgentEntries opened = entriesOfJob();
  for (std::size_t i = 0; i < 4; ++i) {
    f.set(kMilestoneFields[i].date, portal::showDate(opened.milestones[i].date));
    f.set(kMilestoneFields[i].time, portal::showTime(opened.milestones[i].time));
    ctx.setSessionValue(kOpenedNames[i][0], milestoneDateText(opened.milestones[i].date));
    ctx.setSessionValue(kOpenedNames[i][1], milestoneTimeText(opened.milestones[i].time));
  }
  f.set("INV:POD_NAME", opened.podName);
  ctx.setSessionValue(kOpenedPod, opened.podName);
  const std::string client(web::clipRight(INV.CLIENT_CODE.clip()));
  addressBookSide(call, client, "FR");
  addressBookSide(call, client, "TO");
  // The lists inside the form pick this job.
  ctx.setSessionValue("INV:JOB_NO", std::to_string(INV.JOB_NO));
}

AgentEntries openedEntries(const RequestContext& ctx) {
  AgentEntries e;
  for (std::size_t i = 0; i < 4; ++i) {
    e.milestones[i].date = Date::fromSql(ctx.sessionValue(kOpenedNames[i][0]));
    const std::string t = ctx.sessionValue(kOpenedNames[i][1]);
    e.milestones[i].time = readTypedTime(t).time.value_or(Time());
  }
  e.podName = ctx.sessionValue(kOpenedPod);
  return e;
}

// The agent's typed dates and times: real ones, each refused on its own field.
void checkTypedMilestones(RequestContext&, FormCall& call) {
  if (call.action != 2) return;
  for (const auto& m : kMilestoneFields) {
    if (!readTypedDate(call.field(m.date)).valid)
      call.fail(m.date, std::string(m.datePrompt) + ": " + kNotADate);
    if (!readTypedTime(call.field(m.time)).valid)
      call.fail(m.time, std::string(m.timePrompt) + ": " + kNotATime);
  }
}

void saveTypedMilestones(RequestContext& ctx, FormCall& call) {
  if (call.action != 2) return;
  AgentEntries typed;
  for (std::size_t i = 0; i < 4; ++i) {
    typed.milestones[i].date = readTypedDate(call.field(kMilestoneFields[i].date)).date.value_or(Date());
    typed.milestones[i].time = readTypedTime(call.field(kMilestoneFields[i].time)).time.value_or(Time());
  }
  typed.podName = call.field("INV:POD_NAME");
  const auto job = jobNumberOf(ctx.sessionValue(std::string(kAgentForm) + "_Key"));
  const AgentSave result = saveAgentEntries(sessionAgent(ctx), job.value_or(0), openedEntries(ctx), typed);
  if (!result.saved) {
    call.fail(result.field.empty() ? "INV:POD_NAME" : result.field, result.message);
    return;
  }
  // What the save wrote is what a later save of this job starts from.
  const AgentEntries now = entriesOfJob();
  for (std::size_t i = 0; i < 4; ++i) {
    ctx.setSessionValue(kOpenedNames[i][0], milestoneDateText(now.milestones[i].date));
    ctx.setSessionValue(kOpenedNames[i][1], milestoneTimeText(now.milestones[i].time));
  }
  ctx.setSessionValue(kOpenedPod, now.podName);
}

std::shared_ptr<const web::FormDecl> agentJobForm(std::shared_ptr<const web::ListDecl> lines,
                                                  std::shared_ptr<const web::ListDecl> packs) {
  auto f = std::make_shared<web::FormDecl>();
  f->procedure = kAgentForm;
  f->heading = "Job Update";
  f->loginRequired = true;
  f->cancelButton = true;
  f->keyField = "INV:JOB_NO";
  FormField instructions = shown("INV:DRIVER_INSTR", "", 254);
  instructions.kind = FieldKind::TextArea;
  std::vector<FormField> pod;
  // Picked up, delivered, then the customs milestones, as the form has always shown them.
  for (const std::size_t i : {0, 3, 1, 2}) {
    const MilestoneFields& m = kMilestoneFields[i];
    pod.push_back(agentField(m.date, m.datePrompt, 10, "dd/mm/yyyy"));
    pod.push_back(agentField(m.time, m.timePrompt, 5, "hh:mm", true));
  }
  pod.push_back(agentField("INV:POD_NAME", "POD Name", 20));
  f->tabs = {
      {"General Job Details",
       {shown("INV:JOB_NO", "Job No.", 10),
        shown("INV:JOB_SOURCE", "Job Class", 7, true, "Must be one of  Local, Import, Export, Transit"),
        shown("INV:JOB_DATE", "Job Date", 10, false, "dd/mm/yyyy"),
        shown("INV:JOB_TYPE", "Job Type:", 3, true, "Must be one of  LCL, FCL, LTL, FTL, LD, OTH"),
        shown("INV:TIME_READY", "Time Ready", 5), shown("INV:SERVICE_TYPE", "Service Type:", 30, true),
        shown("INV:REFERENCE", "Reference", 20),
        shown("INV:CUSTOMS_FORMALITY", "Customs Formalities:", 30, true),
        shown("INV:XREF_JOB_NO", "XRef Job No.:", 10),
        shown("INV:CUSTOM_CLEARED_BY", "Customs Clearance:", 5, true)}},
      {"Pickup Details and  Delivery Details",
       {shown("INV:FR_DET1", "From Company", 30), shown("INV:TO_DET1", "To Company", 30, true),
        shown("INV:FR_DET2", "From Address", 30), shown("INV:TO_DET2", "To Address", 30, true),
        shown("INV:FR_DET3", "", 30), shown("INV:TO_DET3", "", 30, true), shown("INV:FR_DET4", "", 30),
        shown("INV:TO_DET4", "", 30, true), shown("INV:FR_LOC", "City/Town", 30),
        shown("INV:TO_LOC", "City/Town", 30, true)}},
      {"Shipment Lines", {}, [lines](RequestContext& ctx, FormCall&) { web::ListEngine::draw(ctx, *lines); }},
      {"Total Quantities",
       {shown("INV:ITEMS", "Total Items", 4), shown("INV:WEIGHT", "Total Weight (in Kgs)", 9, true),
        shown("INV:CUBIC", "Total Cubic Metres", 9, true)}},
      {"Driver Instructions and Pack ID's",
       {instructions},
       [packs](RequestContext& ctx, FormCall&) { web::ListEngine::draw(ctx, *packs); }},
      {"POD Details", pod}};
  f->load = [](RequestContext& ctx, FormCall& call, std::string_view key) {
    const auto job = jobNumberOf(key);
    if (!job || !readAgentJob(sessionAgent(ctx), *job)) return false;
    agentJobToFields(ctx, call);
    return true;
  };
  f->validate = checkTypedMilestones;
  f->saved = saveTypedMilestones;
  return f;
}

// An insert, a copy or a delete asked of the agent's job form.
bool asksNewOrGone(const RequestContext& ctx) {
  return ctx.hasValue("Insert_btn") || ctx.hasValue("Copy_btn") || ctx.hasValue("Delete_btn");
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
  auto lines = portal::shipmentLinesList(kAgentForm, "AGENT_CODE", sessionAgent);
  auto packs = packIdList();
  web::ListEngine::add(routes, lines, {"browseinv_detail"});
  web::ListEngine::add(routes, packs, {"agent_viewpackid"});
  addAgentJobForm(routes, agentJobForm(lines, packs));
}

}  // namespace vok::agent
