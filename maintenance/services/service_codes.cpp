// BrowseSERVICE and UpdateSERVICE: the service code file and the form of one service.
#include <cstdint>
#include <exception>
#include <string>

#include "dictionary/tables/service.h"
#include "maintenance/services/service_windows.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/key_browse.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/request.h"
#include "platform/ui/rights.h"

using namespace vok;
using namespace vok::ui;

namespace {

// Keeps the service codes through a keyed list, a two-tab form and a rights check in front of that
// form. A request from the list passes through callUpdate, which either refuses it or lets the
// base class carry on to the form. The form edits the SERVICE buffer directly and has the table's
// rules check four of its fields on acceptance. This string ties the two windows together: the
// form is built with it and the list names it as its dependency, so both must use the same text.
constexpr const char* kRefresh = "|SERVICE|";

// The form checks these fields through the table's rules as soon as they are accepted.
constexpr const char* kCheckedFields[] = {"COMM_PAY_PER", "CHANNEL_NUM1", "CHANNEL_NUM2", "CHANNEL_NUM3"};

class ServiceForm : public RecordForm {
 public:
  // The base class is given the shared refresh text here, so a caller only supplies the window,
  // which must already hold the form's controls.
  explicit ServiceForm(Window& w) : RecordForm("UpdateSERVICE", w, RELATE_SERVICE, FormStyle::B, kRefresh) {
    setActionWords("Adding a Service Code", "Changing a Service Code");
  }

 protected:
  int takeAccepted(Control& c) override {
    // Controls are matched by name, the prefix SER: plus the field name, so accepting
    // SER:CHANNEL_NUM2 has CHANNEL_NUM2 checked. A control that matches none of the four goes
    // straight to the base class.
    for (const char* field : kCheckedFields)
      if (c.name == std::string("SER:") + field) {
        // A viewed record is not being changed, so its values are not checked; the break still
        // leads to the base handling below.
        if (request() == request::View) break;
        // fieldIndex counts from 0 while validateField takes field numbers from 1, hence the + 1:
        // index 4 is passed as 5. Any answer other than 0 means the value was refused.
        if (ACCESS_SERVICE.validateField(ACCESS_SERVICE.meta().fieldIndex(field) + 1) != 0) {
          // The refused field is selected again before leaving, and the base class does not get to
          // handle the value.
          select(c);
          return Level::Notify;  // also stops the pass that accepts every field on OK
        }
      }
    return RecordForm::takeAccepted(c);
  }
};

// The list asks for the right of each request before it runs the form.
class ServiceList : public ListWindow {
 public:
  using ListWindow::ListWindow;

  int callUpdate(int req) override {
    // Insert, change and delete ask for rights 1, 2 and 3. A view (request 6) or any other request
    // gives 0 and goes on without a question here.
    const int bit = req == request::Insert ? 1 : req == request::Change ? 2 : req == request::Delete ? 3 : 0;
    // A refused request answers like a form that was cancelled, and the form is not started.
    if (bit != 0 && !allowed(bit)) return response::Cancelled;
    return ListWindow::callUpdate(req);
  }
};

// The allowances from the ready time are whole numbers in the record that hold a time
// value: the entry shows and reads them as hours and minutes.
Binding asTime(std::int32_t& value) {
  // Both functions hold a reference to the field, not a copy, so the field must outlive the
  // binding. The text between them is the plain stored number: a field holding 90 is handed out as
  // "90", and "90" coming back stores 90. The Time kind is what turns it into hours and minutes on
  // screen.
  return Binding(
      Binding::Kind::Time, [&value] { return std::to_string(value); },
      [&value](const std::string& v) {
        try {
          // stol throws on text that does not start with a number, an empty one included, and it
          // does so before the assignment, so the field keeps its old value.
          value = static_cast<std::int32_t>(std::stol(v));
          return true;
        } catch (const std::exception&) {
          return false;
        }
      });
}

}  // namespace

void UpdateSERVICE() {
  Window w("Service Code Record", {0, 0, 440, 330});
  FormFields f(w, ACCESS_SERVICE, SERVICE);
  using R = dict::SERVICE_Record;
  Control& sheet = f.sheet();
  // Filled inside the first tab's function and used after both tabs are built, so setFirstField
  // relies on that function having run by then.
  Control* code = nullptr;
  f.tab(sheet, "MainTab", "Main Parameters", [&] {
    code = &f.entry(&R::SERVICE, "@s10", "Service Code");
    f.check(&R::INTERSTATE_SERVICE, "This is an Interstate Service");
    f.entry(&R::DESCR, "@s25", "Description");
    f.entry(&R::CUB_CONV, "@n4b", "Cubic conv.",
            "Number of Kilograms per Cubic Metre calculation when using this service");
    w.string("CubicNote", "Number of Kilograms per Cubic Metre");
    f.entry(&R::MAX_WEIGHT, "@n6b", "Maximum weight",
            "maximum weight for this service. Zero (blank) means no limit");
    w.string("WeightNote", "Maximum weight to be carried  ( blank = no limit)");
    f.check(&R::CHARGE_TOLL, "Charge TOLL for this service (if applicable)");
    f.check(&R::DISPLAY_ON_WEB, "This Service Code can be booked on the WEB");
    f.entry(&R::DISPLAY_POSITION, "@n3b", "Display sequence on WEB");
    f.entry(&R::DRIV_NETT, "@n8.2", "If driver is to be paid a fixed amount enter it here");
    f.entry(&R::DRIV_FREE_T, "@t1b", "Pay waiting time for this service after the first");
    // The codes are explained by the lines below, which are plain text: a code added here needs
    // its own line there. HH has its explanation in the prompt of the hourly rate entry instead.
    f.dropList(&R::AWARD_CLASS, {"STD", "VIP", "TT", "TTX", "EH", "HH", "***"}, "Treat Service as");
    w.string("AwardNote", "when paying Contract Determination Schedule 3 rates");
    w.string("ClassSTD", "STD - pay driver standard Contract Determination Schedule 3");
    w.string("ClassVIP", "VIP - pay driver Express/Priority Contract Determination rates");
    w.string("ClassEH", "EH - pay driver on Exclusive Hire Contract Determination rates");
    f.entry(&R::DRIV_HH_RATE, "@n8.2", "HH - pay driver at the Hourly Rate of");
    w.string("ClassTT", "TT - pay driver on Taxi Truck rates, i.e. assume minimum weight is 251Kgs");
    w.string("ClassTTX", "TTX - pay driver as per TT code plus extra % if specified in driver file");
    w.string("ClassComm", "*** - pay driver commission rate based on client charge");
    // The shorter field name is set apart from the prompt because messages name the field by it.
    f.entry(&R::COMM_PAY_PER, "@n6.2", "Commission % to pay is").fieldName = "Commission %";
    w.string("CommNote", "( if 0.00 is entered then % rate from driver file will be used )");
  });
  f.tab(sheet, "ServiceTab", "Service Parameters", [&] {
    w.group("PickupGroup", "Pickup time parameters");
    // The two allowances from the ready time go through asTime, while the other times on the form
    // use plain entries with the same picture. entryOf receives a finished binding, so the field's
    // name is passed separately.
    f.entryOf(f.name(&R::TIME_TO_PICKUP), asTime(SERVICE.TIME_TO_PICKUP), "@t1b",
              "Standard time allowed before job should be picked up from its Ready Time",
              "time to pickup from ready time");
    w.group("DeliveryGroup", "Delivery time parameters");
    f.entryOf(f.name(&R::TIME_TO_DELIVER), asTime(SERVICE.TIME_TO_DELIVER), "@t1b",
              "Standard time allowed to deliver the job from its Ready Time",
              "time from ready time to delivery");
    f.entry(&R::TIME_PER_KM, "@t1b", "Travel time per kilometre to add to standard delivery time",
            "add this time per kilometre travelled");
    f.entry(&R::TIME_BEFORE_FAIL_ALERT, "@t1b",
            "Warning time to be given  before a job fails to be delivered within time",
            "time to alert operator before failure occurs");
    w.string("DeliveryNote",
             "Leave these times as zero if you do not want the system to test for delivery time failures.");
    w.group("ChannelGroup", "Channel selection");
    // The channel prompts read on from the weights before them: messages name the fields.
    f.entry(&R::CHANNEL_WEIGHT1, "@n5", "For jobs with a weight up to").fieldName = "First weight limit";
    f.entry(&R::CHANNEL_NUM1, "@n1", "are sent to channel", "send jobs with this service to channel number")
        .fieldName = "Channel for jobs up to the first weight";
    f.entry(&R::CHANNEL_WEIGHT2, "@n5", "For jobs with a weight up to").fieldName = "Second weight limit";
    // This channel and the two others are among the fields takeAccepted checks, so a refused
    // number brings the operator back here at once.
    f.entry(&R::CHANNEL_NUM2, "@n3", "are sent to channel").fieldName =
        "Channel for jobs up to the second weight";
    f.entry(&R::CHANNEL_NUM3, "@n3", "All other jobs for this service are assigned to channel").fieldName =
        "Channel for all other jobs";
    w.string("ChannelNote1", "The channel number assigned as the");
    w.string("ChannelNote2", "default channel to a client takes precedence over");
    w.string("ChannelNote3", "the channel number selected here.");
    w.string("ChannelNote4", "If all values are left as ZERO then this");
    w.string("ChannelNote5", "test is ignored.");
  });
  ServiceForm form(w);
  Control& ok = f.okCancel(form);
  form.setFirstField(code);
  form.protect(rightNameList({"Access", "Update"}));
  // Rights count from 0 in the list above, so 1 is "Update" and OK depends on it. Changing the
  // order of the names would tie OK to another right.
  form.restrictControl(1, ok, true);
  form.run();
}

void BrowseSERVICE() {
  Window w("Service Code File", {0, 0, 480, 260});
  Control& list = w.list("List");
  Control& locator = declareKeyLocator(w, "Service", "@s10");
  auto buttons = declareListButtons(w);
  // The rows follow the BY_SERVICE key, and the locator steps through them in that order, so the
  // key and the locator's column belong together.
  KeyBrowse rows(w, list, ACCESS_SERVICE, SERVICE.BY_SERVICE);
  rows.addColumn("Service", &dict::SERVICE_Record::SERVICE, "@s10");
  rows.addColumn("Description", &dict::SERVICE_Record::DESCR, "@s25");
  rows.addColumn("Cubic", &dict::SERVICE_Record::CUB_CONV, "@n4");
  rows.addColumn("Award", &dict::SERVICE_Record::AWARD_CLASS, "@s3");
  rows.addColumn("Driv.W/T", &dict::SERVICE_Record::DRIV_FREE_T, "@t1");
  rows.addColumn("Max Weight", &dict::SERVICE_Record::MAX_WEIGHT, "@n6");
  rows.addColumn("Driver Nett", &dict::SERVICE_Record::DRIV_NETT, "@n8.2");
  rows.addColumn("Comm.%", &dict::SERVICE_Record::COMM_PAY_PER, "@n6.2");
  rows.setLocator(locator);
  // ServiceList rather than a plain ListWindow, as its callUpdate is what asks for the rights.
  ServiceList browse("BrowseSERVICE", w, RELATE_SERVICE, rows, list);
  browse.setButtons(buttons);
  browse.setForm(&UpdateSERVICE);
  browse.setDependencies(kRefresh);
  protectByButtons(browse, buttons);
  browse.run();
}
