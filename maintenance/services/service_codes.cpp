// BrowseSERVICE and UpdateSERVICE: the service code file and the form of one service.
#include <cstdint>
#include <exception>
#include <string>

#include "dictionary/tables/service.h"
#include "maintenance/services/service_parts.h"
#include "maintenance/services/service_windows.h"
#include "platform/ui/patterns/key_browse.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/request.h"
#include "platform/ui/rights.h"

using namespace vok;
using namespace vok::ui;
using vok::maint::Parented;

namespace {

constexpr const char* kRefresh = "|SERVICE|";

// The form checks these fields through the table's rules as soon as they are accepted.
constexpr const char* kCheckedFields[] = {"COMM_PAY_PER", "CHANNEL_NUM1", "CHANNEL_NUM2", "CHANNEL_NUM3"};

class ServiceForm : public RecordForm {
 public:
  explicit ServiceForm(Window& w) : RecordForm("UpdateSERVICE", w, RELATE_SERVICE, FormStyle::B, kRefresh) {
    setActionWords("Adding a SERVICE Record", "Changing a SERVICE Record");
  }

 protected:
  int takeAccepted(Control& c) override {
    for (const char* field : kCheckedFields)
      if (c.name == std::string("SER:") + field) {
        if (request() == request::View) break;
        if (ACCESS_SERVICE.validateField(ACCESS_SERVICE.meta().fieldIndex(field) + 1) != 0) {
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
    const int bit = req == request::Insert ? 1 : req == request::Change ? 2 : req == request::Delete ? 3 : 0;
    if (bit != 0 && !allowed(bit)) return response::Cancelled;
    return ListWindow::callUpdate(req);
  }
};

Control& entry(Window& w, const char* field, const char* prompt, const char* picture,
               const char* tip = nullptr) {
  w.prompt(std::string("SER:") + field + ":Prompt", prompt);
  Control& c = w.entry(std::string("SER:") + field, Binding::field(ACCESS_SERVICE, field), picture);
  if (tip) c.tip = tip;
  return c;
}

// The allowances from the ready time are whole numbers in the record that hold a time
// value: the entry shows and reads them as hours and minutes.
Control& timeEntry(Window& w, std::int32_t& value, const char* field, const char* prompt, const char* tip) {
  w.prompt(std::string("SER:") + field + ":Prompt", prompt);
  Binding asTime(
      Binding::Kind::Time, [&value] { return std::to_string(value); },
      [&value](const std::string& v) {
        try {
          value = static_cast<std::int32_t>(std::stol(v));
          return true;
        } catch (const std::exception&) {
          return false;
        }
      });
  Control& c = w.entry(std::string("SER:") + field, std::move(asTime), "@t1b");
  c.tip = tip;
  return c;
}

Control& flag(Window& w, const char* field, const char* text) {
  return w.check(std::string("SER:") + field, text, Binding::field(ACCESS_SERVICE, field));
}

}  // namespace

void UpdateSERVICE() {
  Window w("Service Code Record", {0, 0, 440, 330});
  Control& sheet = w.sheet("Sheet");
  Control& mainTab = w.tab(sheet, "MainTab", "Main Parameters");
  Control* code = nullptr;
  {
    Parented on(w, mainTab);
    code = &entry(w, "SERVICE", "Service Code", "@s10");
    flag(w, "INTERSTATE_SERVICE", "This is an Interstate Service");
    entry(w, "DESCR", "Description", "@s25");
    entry(w, "CUB_CONV", "Cubic conv.", "@n4b",
          "Number of Kilograms per Cubic Metre calculation when using this service");
    w.string("CubicNote", "Number of Kilograms per Cubic Metre");
    entry(w, "MAX_WEIGHT", "Maximum weight", "@n6b",
          "maximum weight for this service. Zero (blank) means no limit");
    w.string("WeightNote", "Maximum weight to be carried  ( blank = no limit)");
    flag(w, "CHARGE_TOLL", "Charge TOLL for this service (if applicable)");
    flag(w, "DISPLAY_ON_WEB", "This Service Code can be booked on the WEB");
    entry(w, "DISPLAY_POSITION", "Display sequence on WEB", "@n3b");
    entry(w, "DRIV_NETT", "If driver is to be paid a fixed amount enter it here", "@n8.2");
    entry(w, "DRIV_FREE_T", "Pay waiting time for this service after the first", "@t1b");
    w.prompt("SER:AWARD_CLASS:Prompt", "Treat Service as");
    w.dropList("SER:AWARD_CLASS", Binding::field(ACCESS_SERVICE, "AWARD_CLASS"),
               {"STD", "VIP", "TT", "TTX", "EH", "HH", "***"});
    w.string("AwardNote", "when paying Contract Determination Schedule 3 rates");
    w.string("ClassSTD", "STD - pay driver standard Contract Determination Schedule 3");
    w.string("ClassVIP", "VIP - pay driver Express/Priority Contract Determination rates");
    w.string("ClassEH", "EH - pay driver on Exclusive Hire Contract Determination rates");
    entry(w, "DRIV_HH_RATE", "HH - pay driver at the Hourly Rate of", "@n8.2");
    w.string("ClassTT", "TT - pay driver on Taxi Truck rates, i.e. assume minimum weight is 251Kgs");
    w.string("ClassTTX", "TTX - pay driver as per TT code plus extra % if specified in driver file");
    w.string("ClassComm", "*** - pay driver commission rate based on client charge");
    entry(w, "COMM_PAY_PER", "Commission % to pay is", "@n6.2");
    w.string("CommNote", "( if 0.00 is entered then % rate from driver file will be used )");
  }
  Control& serviceTab = w.tab(sheet, "ServiceTab", "Service Parameters");
  {
    Parented on(w, serviceTab);
    w.group("PickupGroup", "Pickup time parameters");
    timeEntry(w, SERVICE.TIME_TO_PICKUP, "TIME_TO_PICKUP",
              "Standard time allowed before job should be picked up from its Ready Time",
              "time to pickup from ready time");
    w.group("DeliveryGroup", "Delivery time parameters");
    timeEntry(w, SERVICE.TIME_TO_DELIVER, "TIME_TO_DELIVER",
              "Standard time allowed to deliver the job from its Ready Time",
              "time from ready time to delivery");
    entry(w, "TIME_PER_KM", "Travel time per kilometre to add to standard delivery time", "@t1b",
          "add this time per kilometre travelled");
    entry(w, "TIME_BEFORE_FAIL_ALERT",
          "Warning time to be given  before a job fails to be delivered within time", "@t1b",
          "time to alert operator before failure occurs");
    w.string("DeliveryNote",
             "Leave these times as zero if you do not want the system to test for delivery time failures.");
    w.group("ChannelGroup", "Channel selection");
    entry(w, "CHANNEL_WEIGHT1", "For jobs with a weight up to", "@n5");
    entry(w, "CHANNEL_NUM1", "are sent to channel", "@n1", "send jobs with this service to channel number");
    entry(w, "CHANNEL_WEIGHT2", "For jobs with a weight up to", "@n5");
    entry(w, "CHANNEL_NUM2", "are sent to channel", "@n3");
    entry(w, "CHANNEL_NUM3", "All other jobs for this service are assigned to channel", "@n3");
    w.string("ChannelNote1", "The channel number assigned as the");
    w.string("ChannelNote2", "default channel to a client takes precedence over");
    w.string("ChannelNote3", "the channel number selected here.");
    w.string("ChannelNote4", "If all values are left as ZERO then this");
    w.string("ChannelNote5", "test is ignored.");
  }
  ServiceForm form(w);
  Control& ok = maint::formButtons(w, form, "&OK", "&Cancel");
  form.setFirstField(code);
  form.protect(rightNameList({"Access", "Update"}));
  form.restrictControl(1, ok, true);
  form.run();
}

void BrowseSERVICE() {
  Window w("Service Code File", {0, 0, 480, 260});
  Control& list = w.list("List");
  w.prompt("Locator:Prompt", "Service");
  Control& locator = w.entry("Locator", Binding(), "@s10");
  auto buttons = maint::listButtons(w, "&Add", "&Edit", "&Delete", "&Close");
  KeyBrowse rows(w, list, ACCESS_SERVICE, SERVICE.BY_SERVICE);
  rows.addColumn("Service", "SERVICE", "@s10");
  rows.addColumn("Description", "DESCR", "@s25");
  rows.addColumn("Cubic", "CUB_CONV", "@n4");
  rows.addColumn("Award", "AWARD_CLASS", "@s3");
  rows.addColumn("Driv.W/T", "DRIV_FREE_T", "@t1");
  rows.addColumn("Max Weight", "MAX_WEIGHT", "@n6");
  rows.addColumn("Driver Nett", "DRIV_NETT", "@n8.2");
  rows.addColumn("Comm.%", "COMM_PAY_PER", "@n6.2");
  rows.setLocator(locator);
  ServiceList browse("BrowseSERVICE", w, RELATE_SERVICE, rows, list);
  browse.setButtons(buttons);
  browse.setForm(&UpdateSERVICE);
  browse.setDependencies(kRefresh);
  browse.protect(rightNameList({"Access", "Add", "Change", "Delete"}));
  browse.restrictControl(1, *buttons.insert, false);
  browse.restrictControl(2, *buttons.change, false);
  browse.restrictControl(3, *buttons.remove, false);
  browse.run();
}
