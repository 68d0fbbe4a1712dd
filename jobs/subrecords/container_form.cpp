#include "jobs/subrecords/container_form.h"

#include "dictionary/tables/container_type.h"
#include "dictionary/tables/inv_cont.h"
#include "jobs/subrecords/choice_lists.h"
#include "jobs/subrecords/window_parts.h"
#include "platform/db/statement.h"
#include "platform/ui/message_window.h"
#include "platform/ui/request.h"

namespace {

using namespace vok::ui;

bool jobExists(std::uint32_t jobNo) {
  vok::db::Statement st;
  return st.run("SELECT COUNT(*) FROM inv WHERE JOB_NO = ?", {jobNo}) && st.fetch() &&
         st.integer(1).value_or(0) > 0;
}

class ContainerForm : public RecordForm {
 public:
  ContainerForm(Window& w, std::uint32_t jobNo)
      : RecordForm("UpdateINV_CONT", w, RELATE_INV_CONT, FormStyle::A, "|INV_CONT|INV_CONT|CONTAINER_TYPE|"),
        jobNo_(jobNo) {}

 protected:
  void primeFields() override {
    INV_CONT = vok::dict::INV_CONT_Record{};
    access().primeFields();
    INV_CONT.JOB_NO = jobNo_;
  }
  int open() override {
    int level = RecordForm::open();
    Control& job = window()["CONT:JOB_NO"];
    job.readOnly = !(request() == request::Insert && jobNo_ == 0);
    if (!job.readOnly) select(job);
    if (request() == request::View) window()["CONT:CONTAINER_TYPE"].disabled = true;
    return level;
  }
  int takeCompleted() override {
    if (request() == request::Insert && jobNo_ == 0) {
      const char* refusal = nullptr;
      if (INV_CONT.JOB_NO == 0)
        refusal = "A container must belong to a job. Please enter its job number.";
      else if (!jobExists(INV_CONT.JOB_NO))
        refusal = "There is no job with this number. Please enter the job the container belongs to.";
      if (refusal) {
        message(refusal, "Job Number", vok::Icon::Exclamation);
        select(window()["CONT:JOB_NO"]);
        return vok::Level::Notify;
      }
    }
    return RecordForm::takeCompleted();
  }

 private:
  std::uint32_t jobNo_;
};

}  // namespace

void UpdateINV_CONT(std::uint32_t jobNo) {
  RELATE_CONTAINER_TYPE.open();
  {
    Window w("Form INV_CONT", {0, 0, 360, 320});
    auto bind = [](std::string_view name) { return Binding::field(ACCESS_INV_CONT, name.substr(5)); };
    auto field = [&](const char* name, const char* prompt, const char* picture) -> Control& {
      if (*prompt) w.prompt(std::string(name) + ":Prompt", prompt);
      return w.entry(name, bind(name), picture);
    };
    Control& id = w.string("CONT:ID", "");
    id.binding = bind("CONT:ID");
    id.picture = "@n_10";
    field("CONT:JOB_NO", "Job Number", "@n_10b");
    Control& position = field("CONT:POSITION", "Position in List", "@n3b");
    field("CONT:VESSEL_NAME", "Vessel Name", "@s30");
    Control& impExp = w.option("CONT:IMP_EXP", "", bind("CONT:IMP_EXP"));
    w.radio(impExp, "IMPORT", "IMPORT", "IMP");
    w.radio(impExp, "EXPORT", "EXPORT", "EXP");
    Control& fclLcl = w.option("CONT:FCL_LCL", "", bind("CONT:FCL_LCL"));
    w.radio(fclLcl, "FCL", "FCL", "FCL");
    w.radio(fclLcl, "LCL", "LCL", "LCL");
    field("CONT:PORT", "Port", "@s20");
    field("CONT:FORWARDER", "Forwarder", "@s20");
    w.group("ContainerDetails", "Container Details");
    field("CONT:CONTAINER_NO", "Container Number", "@s20");
    w.prompt("CONT:CONTAINER_TYPE:Prompt", "Container Type");
    w.dropList("CONT:CONTAINER_TYPE", bind("CONT:CONTAINER_TYPE"), vok::jobs::containerTypes());
    field("CONT:BILL_OF_LADING", "Bill Of Lading", "@s20");
    field("CONT:SEAL_NO", "Seal Number", "@s20");
    field("CONT:WEIGHT", "Weight", "@n_10b");  // whole units, up to 10 digits
    w.group("DatesAndTimes", "Dates and Times");
    w.string("DateHead", "Date");
    w.string("TimeHead", "Time");
    field("CONT:DOCS_RECEIVED_DATE", "Docs. Received", "@d6b");
    field("CONT:FIRST_AVAILABLE_DATE", "First Available", "@d6b");
    field("CONT:LAST_AVAILABLE_DATE", "Last Available", "@d6b");
    field("CONT:SLOT_DATE", "Slot Date", "@d6b");
    field("CONT:SLOT_TIME", "", "@t1b");
    field("CONT:DATE_AT_CLIENT", "Date At Client", "@d6b");
    field("CONT:EMPTY_PU_ADV_DATE", "Advised Empty is Ready", "@d6b");
    field("CONT:EMPTY_PU_ADV_TIME", "", "@t1b");
    field("CONT:EMPTY_PU_DATE", "Empty Picked Up", "@d6b");
    field("CONT:EMPTY_PU_TIME", "", "@t1b");
    field("CONT:HIRE_DEHIRE_DATE", "Hire / Dehire", "@d6b");
    field("CONT:HIRE_DEHIRE_DEPOT", "Hire / Dehire Depot Name", "@s20");
    field("CONT:EXPORT_REC_ADV", "ERA - Exp.Rec.Adv.", "@d6b");
    field("CONT:DESCRIPTION", "Description", "@s60");
    w.prompt("CONT:NOTES:Prompt", "Notes");
    w.text("CONT:NOTES", bind("CONT:NOTES"));
    ContainerForm form(w, jobNo);
    vok::jobs::addFormButtons(w, form);
    form.setFirstField(&position);
    form.run();
  }
  RELATE_CONTAINER_TYPE.close();
}
