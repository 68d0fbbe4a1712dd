#include "platform/web/form_engine.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/base/text_util.h"
#include "platform/db/transaction.h"
#include "platform/table/field_value.h"
#include "platform/web/form_instance.h"
#include "platform/web/html.h"
#include "platform/web/record_rows.h"

namespace vok::web {

namespace {

constexpr std::string_view kRequiredText = "Required";
constexpr std::string_view kNotZeroText = "Must not be Zero or Blank";
constexpr std::string_view kNl = "\r\n";
constexpr int kWizardStyle = 7;

std::string partName(const FormDecl& f, const FormField& field) {
  return lowerAscii(f.procedure + "_" + FormEngine::noColon(field.name) + "_value");
}

struct FieldAt {
  const FormField* field = nullptr;
  int tab = 0;
};

FieldAt findField(const FormDecl& f, std::string_view lowerPart) {
  for (std::size_t t = 0; t < f.tabs.size(); ++t)
    for (const auto& field : f.tabs[t].fields)
      if (partName(f, field) == lowerPart) return {&field, static_cast<int>(t)};
  return {};
}

// The first field one can type in (never a read-only one).
const FormField* firstField(const FormCall& call) {
  for (const auto& t : call.form.tabs)
    for (const auto& field : t.fields)
      if (!call.fixed(field)) return &field;
  return nullptr;
}

// The field's value as the form shows it: the request's value, else the session's; a
// password is never taken from the session.
std::string restoreValue(RequestContext& ctx, const FormField& field) {
  if (ctx.hasValue(field.name)) return ctx.value(field.name);
  if (field.kind == FieldKind::Password) return {};
  return ctx.sessionValue(field.name);
}

// A memory form keeps its fields in the session (a record form in its instance); text
// that is not UTF-8 is never kept.
void keepInSession(RequestContext& ctx, const FormField& field, const std::string& value) {
  if (field.kind != FieldKind::Password && field.kind != FieldKind::File && validUtf8(value))
    ctx.setSessionValue(field.name, value);
}

std::string fieldPrompt(const FormField& field) {
  std::string p(clipRight(field.prompt));
  while (!p.empty() && (p.back() == ':' || p.back() == ' ')) p.pop_back();
  return p.empty() ? field.name : p;
}

// Checks one field; on failure marks it in `call`.
void validateField(RequestContext& ctx, FormCall& call, const FormField& field) {
  if (field.kind == FieldKind::File) return;  // its files are the page's to judge
  std::string value = call.fields.get(field.name);
  if (field.kind == FieldKind::Checkbox && value != field.checkedValue && value != field.uncheckedValue)
    call.fields.set(field.name, value = field.uncheckedValue);
  if (field.kind == FieldKind::Select && field.choices && !value.empty()) {
    bool known = false;
    for (const auto& [v, text] : field.choices(ctx)) known = known || v == value;
    if (!known) call.fields.set(field.name, value = "");
  }
  // Text the field cannot hold is refused with the field's message, never cut unseen (a
  // number entry's tells the range it takes).
  if (field.column) {
    if (std::string problem = record_rows::typedProblem(field, value); !problem.empty()) {
      call.fail(field, problem);
      return;
    }
  } else if (!validUtf8(value)) {
    call.fail(field, fieldPrompt(field) + " cannot take these characters (the text is not valid UTF-8)");
    return;
  } else if (field.kind != FieldKind::Select && field.width > 0 &&
             utf8Length(clipRight(value)) > static_cast<std::size_t>(field.width)) {
    call.fail(field, fieldPrompt(field) + " holds at most " + std::to_string(field.width) + " characters.");
    return;
  }
  if ((field.required || field.notZero) && clipRight(value).empty())
    call.fail(field, field.prompt + (field.prompt.empty() ? "" : " ") +
                         std::string(field.notZero ? kNotZeroText : kRequiredText));
}

void writePrompt(RequestContext& ctx, const FormDecl& f, const FormField& field) {
  ctx.raw("<div id=\"" + divisionId(f.procedure + "_" + field.name + "_prompt") +
          "\" class=\"nt-form-div nt-prompt\">");
  if (!field.prompt.empty()) {
    ctx.raw("<label for=\"" + lowerAscii(f.procedure + "_" + FormEngine::noColon(field.name)) + "\">");
    ctx.text(field.prompt);
    ctx.raw("</label>");
  }
  ctx.raw("</div>");
}

}  // namespace

std::string FormEngine::noColon(std::string_view name) { return web::noColon(name); }

void* FormCall::record() const {
  return form.record ? record_rows::accessOf(*form.record).buffer() : nullptr;
}

bool FormCall::tabShown(RequestContext& ctx, std::size_t n) const {
  if (n >= form.tabs.size()) return false;
  const FormTab& tab = form.tabs[n];
  return !tab.shown || tab.shown(ctx, *this);
}

void FormCall::fail(const FieldName& field, std::string_view message) {
  const std::string& name = field.text();
  errors.insert(name);
  if (messages.emplace(name, std::string(message)).second) failedOrder.push_back(name);
  if (invalidField.empty()) {
    invalidField = name;
    alert = std::string(message);
  }
}

const FormField* FormCall::declared(const FieldName& name) const {
  for (const auto& t : form.tabs)
    for (const auto& field : t.fields)
      if (field.name == name.text()) return &field;
  return nullptr;
}

std::string columnFieldName(const table::TableMeta& meta, const table::FieldMeta& field) {
  return std::string(meta.prefix) + ":" + field.name;
}

FieldName::FieldName(const FormField& field) : name_(field.name) {}

namespace {

// The calendar beside a date entry: a browser date input that the page script shows and
// ties to the entry `id` (without the script it stays hidden and the entry is typed).
void datePickerBeside(RequestContext& ctx, const std::string& id) {
  ctx.raw("<input type=\"date\" class=\"vok-datepick\" hidden tabindex=\"-1\" data-date-for=\"" + id +
          "\" id=\"" + id +
          "_calendar\" title=\"Select a date from the calendar\" aria-label=\"Calendar\" />");
}

// The keyboard a phone offers for a number entry: digits, with a point where the field
// keeps places; the full one where a minus may be typed.
std::string numberKeyboard(const FormField& field) {
  const table::ValueKind kind = table::valueKindOf(*field.column);
  const auto range = table::integerRange(*field.column);
  bool negative = kind == table::ValueKind::Decimal || !range || range->first < 0;
  if (field.number && field.number->min) negative = *field.number->min < Decimal(0);
  if (negative) return {};
  return std::string(" inputmode=\"") + (kind == table::ValueKind::Decimal ? "decimal" : "numeric") + "\"";
}

void writeValue(RequestContext& ctx, const FormCall& call, const FormField& field, bool focus) {
  const FormDecl& f = call.form;
  const bool lookup = !field.lookup.empty() && !call.fixed(field);
  const bool calendar = field.datePicker && !call.fixed(field);  // laid out like a look-up
  ctx.raw("<div id=\"" + divisionId(f.procedure + "_" + field.name + "_value") + "\" class=\"nt-form-div" +
          (lookup || calendar ? " nt-lookup" : "") + "\">");
  std::string cls = "FormEntry";
  const bool readOnly = call.fixed(field);
  if (readOnly) cls += " formreadonly";
  if (field.required) cls += " formrqd";
  if (call.retrying && call.errors.count(field.name)) cls += " formerror";
  const std::string id = lowerAscii(f.procedure + "_" + FormEngine::noColon(field.name));
  const std::string common = " name=\"" + escapeHtml(field.name) + "\" id=\"" + id + "\" class=\"" + cls +
                             "\" data-part=\"" + partName(f, field) + "\"" + (readOnly ? " disabled" : "") +
                             (focus ? " data-focus=\"1\"" : "") +
                             (field.required ? " aria-required=\"true\"" : "");
  // Padding a column keeps (a fixed-width text) never reaches the input: a box that held
  // blanks would take no typing until cleared.
  const std::string value(clipRight(call.fields.get(field.name)));
  if (field.kind == FieldKind::Select) {
    ctx.raw("<select" + common + ">" + std::string(kNl));
    if (field.choices) {
      int n = 0;
      for (const auto& [v, text] : field.choices(ctx)) {
        ctx.raw("<option class=\" SelectList" + std::string(++n % 2 ? "1" : "2") + "\" value=\"");
        ctx.text(v);
        ctx.raw(clipRight(v) == value ? "\" selected>" : "\">");
        ctx.text(text);
        ctx.raw("</option>" + std::string(kNl));
      }
    }
    ctx.raw("</select>");
  } else if (field.kind == FieldKind::Checkbox) {
    ctx.raw("<input type=\"checkbox\"" + common + " value=\"");
    ctx.text(field.checkedValue);
    ctx.raw(std::string("\"") + (value == field.checkedValue ? " checked" : "") + " />");
  } else if (field.kind == FieldKind::File) {
    ctx.raw("<input type=\"file\"" + common + " multiple=\"multiple\" />");
  } else if (field.kind == FieldKind::TextArea) {
    ctx.raw("<textarea" + common + " rows=\"3\" cols=\"50\" maxlength=\"" + std::to_string(field.width) +
            "\"" + (readOnly ? " readonly" : "") + ">");
    ctx.text(value);
    ctx.raw("</textarea>");
  } else if (record_rows::numberEntry(field)) {
    // A number is a text entry: what was typed is shown and posted as typed, never cut to
    // a length nor read by the browser first (its own number entry turns "1,5" into 15
    // and "0x10" into 10 while the keys are typed); the field's check is the one reading.
    ctx.raw("<input type=\"text\"" + numberKeyboard(field) + common + " value=\"");
    ctx.text(value);
    ctx.raw("\" size=\"" + std::to_string(field.width) + "\" autocomplete=\"off\"" +
            (readOnly ? " readonly" : "") + " />");
  } else {
    const bool password = field.kind == FieldKind::Password;
    ctx.raw("<input type=\"" + std::string(password ? "password" : "text") + "\"" + common + " value=\"");
    if (!password) ctx.text(value);
    ctx.raw("\" size=\"" + std::to_string(field.width) + "\" maxlength=\"" + std::to_string(field.width) +
            "\" autocomplete=\"off\"" + (readOnly ? " readonly" : ""));
    if (const auto hint = call.placeholders.find(field.name); hint != call.placeholders.end()) {
      ctx.raw(" placeholder=\"");
      ctx.text(hint->second);
      ctx.raw("\"");
    }
    ctx.raw(" />");
    if (field.datePicker && !readOnly) datePickerBeside(ctx, id);
  }
  if (lookup) {
    // The lookup posts the form, so what was typed is kept while the list is open.
    ctx.raw("<button type=\"submit\" name=\"_lookup_\" value=\"" + escapeHtml(field.name) +
            "\" class=\"LookupButton\" data-popup=\"1\" formnovalidate title=\"Select from the list\" id=\"" +
            id + "_lookup\">...</button>");
  }
  ctx.raw("</div>");
}

void writeComment(RequestContext& ctx, const FormCall& call, const FormField& field) {
  const FormDecl& f = call.form;
  std::string cls = "FormComments";
  // A failed field says why beside it, unless the hook says what it shows instead (a
  // message told above the form alone); otherwise its own comment.
  const auto why = call.messages.find(field.name);
  const auto told = call.comments.find(field.name);
  const bool failedHere =
      told == call.comments.end() && why != call.messages.end() && call.errors.count(field.name);
  if (failedHere) cls += " nt-comment-error ui-state-error ui-corner-all";
  ctx.raw("<div id=\"" + divisionId(f.procedure + "_" + field.name + "_comment") + "\" class=\"" + cls +
          "\">");
  ctx.text(failedHere                    ? why->second
           : told != call.comments.end() ? told->second
           : field.describe              ? field.describe(call)
                                         : field.comment);
  ctx.raw("</div>");
}

void writeAlert(RequestContext& ctx, std::string_view alert) {
  if (alert.empty()) return;
  ctx.raw("<div id=\"vok-alert\" hidden data-alert=\"");
  ctx.text(alert);
  ctx.raw("\"></div>");
}

// Every message of a check that failed, in words above the form (each also stands beside
// its field); the page script shows no other message for it.
void writeErrors(RequestContext& ctx, const FormCall& call) {
  if (call.failedOrder.empty()) return;
  ctx.raw("<div id=\"vok-errors\" class=\"vok-errors\" role=\"alert\"><p>");
  ctx.text(call.failedOrder.size() == 1
               ? "Please correct this:"
               : "Please correct these " + std::to_string(call.failedOrder.size()) + " things:");
  ctx.raw("</p><ul>");
  for (const auto& name : call.failedOrder) {
    ctx.raw("<li data-field=\"");
    ctx.text(name);
    ctx.raw("\">");
    ctx.text(call.messages.at(name));
    ctx.raw("</li>");
  }
  ctx.raw("</ul></div>" + std::string(kNl));
}

// Tab `n` of the form; `hidden` for a wizard's step that is not the one shown.
void writeTab(RequestContext& ctx, const FormCall& call, int n, const FormField* focus, bool hidden = false) {
  const FormDecl& f = call.form;
  const FormTab& tab = f.tabs[static_cast<std::size_t>(n)];
  const std::string name = "tab_" + f.procedure + std::to_string(n);
  const bool wizard = f.tabStyle == kWizardStyle;
  ctx.raw("<div id=\"" + divisionId(name) + "\" class=\"nt-tab-inner" +
          (f.tabStyle == 3 ? " nt-plain"
           : wizard        ? " nt-wizard"
                           : "") +
          "\"" + (hidden ? " hidden" : "") + ">");
  if (wizard) {
    ctx.raw("<div class=\"nt-wizard-header\">");
    ctx.text(tab.title);
    ctx.raw("</div>" + std::string(kNl));
  }
  if (f.tabStyle == 3) {
    ctx.raw("<fieldset class=\"ui-tabs ui-widget ui-widget-content ui-corner-all plain\"><legend>");
    ctx.text(tab.title);
    ctx.raw("</legend>" + std::string(kNl));
  }
  const bool columns = tab.columns.size() == 2;
  ctx.raw(std::string("<table class=\"FormTable") + (columns ? " vok-columns" : "") + "\">" +
          std::string(kNl));
  if (columns) {
    ctx.raw("<tr class=\"vok-column-heads\">");
    for (std::size_t c = 0; c < 2; ++c) {
      ctx.raw("<th colspan=\"3\" class=\"vok-col" + std::to_string(c + 1) + "\">");
      ctx.text(tab.columns[c]);
      ctx.raw("</th>");
    }
    ctx.raw("</tr>" + std::string(kNl));
  }
  for (std::size_t i = 0; i < tab.fields.size(); ++i) {
    const FormField& field = tab.fields[i];
    if (i == 0 || !field.sameRow) ctx.raw("<tr>" + std::string(kNl));
    const std::string td = !columns        ? "<td>"
                           : field.sameRow ? "<td class=\"vok-col2\">"
                                           : "<td class=\"vok-col1\">";
    ctx.raw(td);
    writePrompt(ctx, f, field);
    ctx.raw("</td>" + std::string(kNl) + td + std::string(kNl));
    writeValue(ctx, call, field, &field == focus);
    ctx.raw("</td>" + std::string(kNl) + td);
    writeComment(ctx, call, field);
    ctx.raw("</td>" + std::string(kNl));
    if (i + 1 == tab.fields.size() || !tab.fields[i + 1].sameRow) ctx.raw("</tr>" + std::string(kNl));
  }
  if (tab.content) {
    ctx.raw("<tr>" + std::string(kNl) + "<td colspan=\"9\">");
    // What the tab holds stands inside this form's element (a list writes no form of its own).
    ctx.setValue("_embeddingForm", f.procedure);
    tab.content(ctx, const_cast<FormCall&>(call));
    ctx.values.remove("_embeddingForm");
    ctx.raw("</td>" + std::string(kNl) + "</tr>" + std::string(kNl));
  }
  ctx.raw("</table>" + std::string(kNl));
  if (f.tabStyle == 3) ctx.raw("</fieldset>");
  ctx.raw("</div>" + std::string(kNl));
}

void drawCall(RequestContext& ctx, FormCall& call) {
  const FormDecl& f = call.form;
  const std::string& p = f.procedure;
  // The focus: the failed field when the form comes back, else the first field one can
  // type in.
  const FormField* focus = firstField(call);
  if (call.retrying && call.failed()) {
    for (const auto& t : f.tabs)
      for (const auto& field : t.fields)
        if (field.name == call.invalidField) focus = &field;
    ctx.setValue("SelectField", p + "_frm." + call.invalidField);
  } else if (call.focusNext) {
    // A look-up's step named the field to go on to (or none).
    focus = nullptr;
    for (const auto& t : f.tabs)
      for (const auto& field : t.fields)
        if (field.name == *call.focusNext && !call.fixed(field)) focus = &field;
    ctx.setValue("SelectField", p + "_frm." + *call.focusNext);
  } else if (focus) {
    ctx.setValue("SelectField", p + "_frm." + focus->name);
  }
  ctx.raw("<div id=\"" + divisionId(p) + "\" class=\"adiv\"");
  if (call.popup) {
    // In a dialog the heading is the dialog's title.
    ctx.raw(" data-popup-title=\"");
    ctx.text(f.heading);
    ctx.raw("\"");
  }
  ctx.raw(">" + std::string(kNl));
  if (f.beforeForm) f.beforeForm(ctx, call);
  if (!f.heading.empty() && !call.popup) {
    ctx.raw("<div class=\"MainHeading\">");
    ctx.text(f.heading);
    ctx.raw("</div>" + std::string(kNl));
  }
  if (call.retrying) writeErrors(ctx, call);
  // A form with a file input is sent multipart, so its files travel with the save.
  bool files = false;
  for (const auto& t : f.tabs)
    for (const auto& field : t.fields) files = files || field.kind == FieldKind::File;
  ctx.raw("<form action=\"" + escapeHtml(p) + "\"  method=\"post\" name=\"" + p + "_frm\" id=\"" + p +
          "_frm\" target=\"_self\"" + (files ? " enctype=\"multipart/form-data\"" : "") + ">" +
          std::string(kNl));
  ctx.raw("<input type=\"hidden\" name=\"_token\" value=\"");
  ctx.text(ctx.token());
  ctx.raw("\" />" + std::string(kNl));
  if (!call.formId.empty()) {
    // The form instance: what this page's save does and to which row (form_instance.h).
    ctx.raw("<input type=\"hidden\" name=\"" + std::string(kFormStateName) + "\" value=\"");
    ctx.text(call.formId);
    ctx.raw("\" />" + std::string(kNl));
  }
  if (call.popup) ctx.raw("<input type=\"hidden\" name=\"_popup_\" value=\"1\" />" + std::string(kNl));
  const bool wizard = f.tabStyle == kWizardStyle;
  ctx.raw("<div id=\"" + divisionId("Tab_" + p) + "\" class=\"nt-tab-outer\"");
  // The page script moves a wizard between its steps in place (each Next checked by the
  // server first); without it the step buttons post the form.
  if (wizard)
    ctx.raw(" data-wizard=\"" + lowerAscii(p) + "\" data-steps=\"" + std::to_string(f.tabs.size()) + "\"");
  ctx.raw(">" + std::string(kNl));
  // A wizard shows one step (the call's); other forms open on the failed field's tab.
  const int shown = call.retrying || wizard ? call.tab : 0;
  if (wizard) {
    ctx.raw("<input type=\"hidden\" name=\"_wizstep\" value=\"" + std::to_string(shown) + "\" />" +
            std::string(kNl));
  }
  if (f.tabStyle == 2) {
    ctx.raw("<ul class=\"nt-tab-title vok-tabs\">" + std::string(kNl));
    for (std::size_t t = 0; t < f.tabs.size(); ++t) {
      if (!call.tabShown(ctx, t)) continue;
      ctx.raw(std::string("<li") + (static_cast<int>(t) == shown ? " class=\"vok-tab-on\"" : "") +
              "><a href=\"#" + divisionId("tab_" + p + std::to_string(t)) + "\">");
      ctx.text(f.tabs[t].title);
      ctx.raw("</a></li>" + std::string(kNl));
    }
    ctx.raw("</ul>" + std::string(kNl));
  }
  for (std::size_t t = 0; t < f.tabs.size(); ++t)
    if (call.tabShown(ctx, t))
      writeTab(ctx, call, static_cast<int>(t), focus, wizard && static_cast<int>(t) != shown);
  ctx.raw("</div>" + std::string(kNl));
  ctx.raw("<div id=\"" + p + "_saveset\" class=\"\">");
  if (wizard) {
    // The steps post the form, so what was typed is kept and each step is checked on
    // the server before the next one opens. Both are always there (the script shows and
    // hides them as it moves); the one that leads nowhere is hidden.
    ctx.raw(std::string("<button type=\"submit\" name=\"wizprevious_btn\" value=\"1\" class=\"MainButton\" "
                        "data-wizard-move=\"previous\" formnovalidate title=\"Click here to go back to the "
                        "Previous step\"") +
            (shown > 0 ? "" : " hidden") + ">Previous</button>");
    ctx.raw(
        std::string("<button type=\"submit\" name=\"wiznext_btn\" value=\"1\" class=\"MainButton\" "
                    "data-wizard-move=\"next\" formnovalidate title=\"Click here to go to the Next step\"") +
        (shown + 1 < static_cast<int>(f.tabs.size()) ? "" : " hidden") + ">Next</button>");
  }
  if (call.viewOnly) {
    ctx.raw(
        "<button type=\"submit\" name=\"close_btn\" value=\"1\" class=\"MainButton\" formnovalidate "
        "title=\"Click here to Close this form\">Close</button>");
  } else {
    ctx.raw(
        "<button type=\"submit\" name=\"save_btn\" value=\"1\" class=\"MainButton\" "
        "title=\"Click on this to Save the form\">");
    ctx.text(f.saveText);
    ctx.raw("</button>");
    if (f.cancelButton)
      ctx.raw(
          "<button type=\"submit\" name=\"cancel_btn\" value=\"1\" class=\"MainButton\" formnovalidate "
          "title=\"Click on this to Cancel the form\">Cancel</button>");
  }
  ctx.raw("</div>" + std::string(kNl) + "</form>" + std::string(kNl));
  if (f.afterForm) f.afterForm(ctx, call);
  ctx.raw("</div>" + std::string(kNl));
  // The first tab is what a session without the value shows: a form drawn for a visitor
  // leaves nothing to store.
  if (shown != 0 || ctx.hasSessionValue("showtab_" + p))
    ctx.setSessionValue("showtab_" + p, std::to_string(shown));
}

std::string nextPageOf(RequestContext& ctx, const FormCall& call, bool leaving = false) {
  const FormDecl& f = call.form;
  if (!call.nextPage.empty()) return call.nextPage;
  if (leaving && !f.cancelPage.empty()) return f.cancelPage;
  if (!f.nextPage.empty()) return f.nextPage;
  std::string refer = ctx.sessionValue("SaveRefer" + f.procedure);
  return refer.empty() ? ctx.site().defaultPage : refer;
}

}  // namespace

namespace {

// Every field of the call into the session (a password never).
void keepAll(RequestContext& ctx, const FormCall& call) {
  for (const auto& t : call.form.tabs)
    for (const auto& field : t.fields) keepInSession(ctx, field, call.fields.get(field.name));
}

// The fields as the session holds them.
void fromSession(RequestContext& ctx, FormCall& call) {
  for (const auto& t : call.form.tabs)
    for (const auto& field : t.fields)
      call.fields.set(field.name,
                      field.kind == FieldKind::Password ? std::string() : ctx.sessionValue(field.name));
}

// What a look-up's step asked of the form's next drawing (FormCall::placeholders,
// comments, focusNext) outlives the redirect after it: kept with the form (its instance,
// or the session for a memory form) until the form is drawn once.
constexpr const char* kToldName = "_told_";

std::string toldText(const FormCall& call) {
  NamedValues told;
  for (const auto& [name, text] : call.placeholders) told.set("p:" + name, text);
  for (const auto& [name, text] : call.comments) told.set("c:" + name, text);
  if (call.focusNext) told.set("focus", *call.focusNext);
  return told.empty() ? std::string() : told.serialise();
}

void takeTold(FormCall& call, std::string_view text) {
  const NamedValues told = NamedValues::parse(text);
  for (const auto& [key, entry] : told.entries()) {
    const std::string_view name(entry.name);
    if (name.starts_with("p:")) call.placeholders[std::string(name.substr(2))] = entry.value;
    if (name.starts_with("c:")) call.comments[std::string(name.substr(2))] = entry.value;
  }
  call.focusNext = told.find("focus");
}

const FormField* fieldNamed(const FormDecl& f, std::string_view name) {
  for (const auto& t : f.tabs)
    for (const auto& field : t.fields)
      if (lowerAscii(field.name) == lowerAscii(name)) return &field;
  return nullptr;
}

void saveReferer(RequestContext& ctx, const FormDecl& f) {
  if (!ctx.isPost() && !ctx.refererPage.empty() && lowerAscii(ctx.refererPage) != lowerAscii(f.procedure) &&
      RequestContext::plainPageName(ctx.refererPage) && ctx.routes().find(ctx.refererPage))
    ctx.setSessionValue("SaveRefer" + f.procedure, ctx.refererPage);
}

// `leaving`: the form is left unsaved (Cancel, Close), not saved.
void goOn(RequestContext& ctx, const FormCall& call, bool leaving = false) {
  const std::string page = nextPageOf(ctx, call, leaving);
  if (call.nextQuery.empty())
    ctx.redirect(page);
  else
    ctx.redirect(page, call.nextQuery);
}

// A save (or delete) in a dialog that passed: the marker the page script acts on instead
// of a page. `next` is the form's own view of the saved row when the save goes on to it.
void popupDone(RequestContext& ctx, const FormCall& call, std::string_view key) {
  const FormDecl& f = call.form;
  std::string next;
  if (!call.nextPage.empty() && lowerAscii(call.nextPage) == lowerAscii(f.procedure)) {
    next = f.procedure + "?";
    for (const auto& [name, value] : call.nextQuery) next += urlEncode(name) + "=" + urlEncode(value) + "&";
    next += "_popup_=1";
  }
  ctx.raw("<div id=\"vok-popup-done\" hidden data-action=\"" + std::to_string(static_cast<int>(call.action)) +
          "\" data-key=\"");
  ctx.text(key);
  ctx.raw("\" data-next=\"");
  ctx.text(next);
  ctx.raw("\"></div>" + std::string(kNl));
}

// The form drawn again: a page, or in a dialog its part alone with the alert.
void drawForm(RequestContext& ctx, FormCall& call) {
  if (call.popup) {
    Routes::popupFrame(ctx, call.form.procedure, [&] {
      drawCall(ctx, call);
      writeAlert(ctx, call.alert);
    });
    return;
  }
  Routes::framePage(ctx, ctx.site().title, [&] { drawCall(ctx, call); });
}

void drawAgain(RequestContext& ctx, FormCall& call) {
  call.retrying = true;
  // The form comes back with what was typed; a value that is not text is not kept.
  for (const auto& t : call.form.tabs)
    for (const auto& field : t.fields)
      if (!validUtf8(call.fields.get(field.name))) call.fields.set(field.name, "");
  // The form opens again on the tab of the failed field.
  for (std::size_t t = 0; t < call.form.tabs.size(); ++t)
    for (const auto& field : call.form.tabs[t].fields)
      if (field.name == call.invalidField) call.tab = static_cast<int>(t);
  ctx.setValue("retryfield", call.invalidField);
  if (!call.alert.empty()) ctx.alert(call.alert);
  drawForm(ctx, call);
}

// A checkbox of a posted form: ticked only when it was posted with its ticked value.
std::string postedBox(const RequestContext& ctx, const FormField& field) {
  return ctx.hasValue(field.name) && ctx.value(field.name) == field.checkedValue ? field.checkedValue
                                                                                 : field.uncheckedValue;
}

// The posted fields into the call (a read-only field never from the request).
void takeFields(RequestContext& ctx, FormCall& call) {
  if (!call.formId.empty()) {
    // A record page: the fields as its instance holds them, the typed ones from the request.
    for (std::size_t t = 0; t < call.form.tabs.size(); ++t)
      if (call.tabShown(ctx, t))
        for (const auto& field : call.form.tabs[t].fields)
          if (!call.fixed(field) && field.kind != FieldKind::File &&
              (ctx.hasValue(field.name) || field.kind == FieldKind::Checkbox))
            call.fields.set(field.name, field.kind == FieldKind::Checkbox ? postedBox(ctx, field)
                                                                          : ctx.value(field.name));
    return;
  }
  for (const auto& t : call.form.tabs)
    for (const auto& field : t.fields)
      call.fields.set(field.name,
                      call.fixed(field)
                          ? (field.kind == FieldKind::Password ? std::string() : ctx.sessionValue(field.name))
                      : field.kind == FieldKind::Checkbox ? postedBox(ctx, field)
                                                          : restoreValue(ctx, field));
}

// A wizard's Next or Previous: what was typed is kept; Next opens the following step
// only when every field of the step shown passes its check, else the step comes back
// with the failed field marked. Nothing is saved.
void stepWizard(RequestContext& ctx, FormCall& call) {
  const FormDecl& f = call.form;
  const int last = std::max(static_cast<int>(f.tabs.size()) - 1, 0);
  const int step = std::clamp(std::atoi(ctx.value("_wizstep").c_str()), 0, last);
  takeFields(ctx, call);
  keepAll(ctx, call);
  call.tab = step;
  if (ctx.hasValue("wiznext_btn")) {
    if (!call.viewOnly && !f.tabs.empty())
      for (const auto& field : f.tabs[static_cast<std::size_t>(step)].fields) validateField(ctx, call, field);
    if (call.failed()) {
      drawAgain(ctx, call);
      return;
    }
    call.tab = std::min(step + 1, last);
  } else {
    call.tab = std::max(step - 1, 0);
  }
  drawForm(ctx, call);
}

// The lookup button: what was typed is kept, then the lookup list opens.
void openLookup(RequestContext& ctx, const FormCall& call, const FormField& field) {
  const FormDecl& f = call.form;
  for (const auto& t : f.tabs)
    for (const auto& other : t.fields)
      if (!call.fixed(other) && other.kind != FieldKind::Password && ctx.hasValue(other.name))
        keepInSession(ctx, other, restoreValue(ctx, other));
  std::vector<std::pair<std::string, std::string>> query{{"LookupField", field.name},
                                                         {"LookupFrom", f.procedure}};
  if (ctx.value("_popup_") == "1") query.emplace_back("_popup_", "1");  // the list in a dialog
  ctx.redirect(field.lookup, query);
}

// The lookup list's choice: the field's own step takes the row (or refuses it).
void takeLookup(RequestContext& ctx, FormCall& call, const FormField& field) {
  const FormDecl& f = call.form;
  fromSession(ctx, call);
  const std::string chosen = ctx.value("_lookupvalue");
  if (field.takeLookup && !chosen.empty() && field.takeLookup(ctx, call, chosen)) {
    keepAll(ctx, call);
    if (const std::string told = toldText(call); !told.empty())
      ctx.setSessionValue(f.procedure + kToldName, told);
  }
  if (call.popup)
    ctx.redirect(f.procedure, {{"_popup_", "1"}});  // back into the dialog the look-up came from
  else
    ctx.redirect(f.procedure);
}

}  // namespace

// ---- Record pages: each drawn form is an instance carried by its page.

namespace {

// Whose work an instance is (FormDecl::scope), kept among its values under a name no
// field has, so no request can set it.
constexpr const char* kScopeName = "_scope_";

// The call from its instance: its action, row, scope and fields as last kept.
void fromInstance(FormCall& call, const FormInstance& instance) {
  call.formId = instance.id;
  call.action = instance.action;
  call.rowKey = instance.rowKey;
  call.scope = instance.values.get(kScopeName);
  call.viewOnly = call.action == FormAction::View;
  for (const auto& t : call.form.tabs)
    for (const auto& field : t.fields)
      call.fields.set(field.name,
                      field.kind == FieldKind::Password ? std::string() : instance.values.get(field.name));
}

FormInstance instanceOf(const FormCall& call) {
  FormInstance i;
  i.id = call.formId;
  i.procedure = call.form.procedure;
  i.action = call.action;
  i.rowKey = call.rowKey;
  if (call.form.scope) i.values.set(kScopeName, call.scope);
  for (const auto& t : call.form.tabs)
    for (const auto& field : t.fields)
      if (field.kind != FieldKind::Password) i.values.set(field.name, call.fields.get(field.name));
  return i;
}

// The fields whose values differ from `before` (what a look-up's choice changed).
std::vector<std::string> changedFields(const FormCall& call, const NamedValues& before) {
  std::vector<std::string> names;
  for (const auto& t : call.form.tabs)
    for (const auto& field : t.fields)
      if (field.kind != FieldKind::Password && call.fields.get(field.name) != before.get(field.name))
        names.push_back(field.name);
  return names;
}

// Opens the record page for what the request asks: a new row, a copy or a view or
// change of a row the session may open, or an instance drawn again (after a look-up).
// False when there is nothing the session may see.
bool openRecordPage(RequestContext& ctx, FormCall& call) {
  const FormDecl& f = call.form;
  const RecordSource& r = *f.record;
  void* buffer = record_rows::accessOf(r).buffer();
  if (ctx.hasValue(kFormStateName)) {
    auto instance = FormInstances::find(ctx.session(), f.procedure, ctx.value(kFormStateName));
    if (!instance || instance->saved) return false;
    fromInstance(call, *instance);
    if (const std::string told = instance->values.get(kToldName); !told.empty()) {
      takeTold(call, told);
      FormInstance spent = *instance;
      spent.values.set(kToldName, "");
      (void)FormInstances::keepValues(ctx.session(), spent, {kToldName});
    }
    return true;
  }
  NamedValues opened;
  const bool view = ctx.hasValue("View_btn");
  if (ctx.hasValue("Copy_btn") && f.copy) {
    // A new row prefilled from one the session may read; never the row a save writes.
    call.action = FormAction::Copy;
    if (!record_rows::readOwned(ctx, f, ctx.value(f.keyField))) return false;
    record_rows::showRow(call, buffer);
    call.fields.set(f.keyField, "");
    f.copy(ctx, call);
  } else if (view || ctx.hasValue("Change_btn")) {
    call.action = view ? FormAction::View : FormAction::Change;
    if (!record_rows::readOwned(ctx, f, ctx.value(f.keyField))) return false;
    record_rows::showRow(call, buffer);
    call.rowKey = record_rows::keyText(r, buffer);
    opened = record_rows::rowValues(r, buffer);
  } else {
    // Anything else opens a new row (the form's own page asked plainly included).
    call.action = FormAction::Insert;
    table::clearRecord(buffer, *r.table);
    record_rows::accessOf(r).primeFields();
    record_rows::showRow(call, buffer);
    if (f.prime) f.prime(ctx, call);
  }
  call.viewOnly = call.action == FormAction::View;
  if (f.scope) call.scope = f.scope(ctx);
  FormInstance instance = instanceOf(call);
  auto stored =
      FormInstances::open(ctx.session(), f.procedure, call.action, call.rowKey, opened, instance.values);
  if (!stored) return false;
  call.formId = stored->id;
  return true;
}

// The session works for another scope (account) than the form was opened under: the
// save is refused, at the key field (else the first one typed in), with the form's word.
bool scopeChanged(RequestContext& ctx, FormCall& call) {
  const FormDecl& f = call.form;
  if (!f.scope) return false;
  const std::string now = f.scope(ctx);
  if (now == call.scope) return false;
  const std::string message = f.scopeChanged
                                  ? f.scopeChanged(call.scope, now)
                                  : std::string("This form is no longer open. Please open it again.");
  if (!f.keyField.empty())
    call.fail(OwnField{f.keyField}, message);
  else if (const FormField* first = firstField(call))
    call.fail(*first, message);
  else
    call.fail(OwnField{}, message);
  return true;
}

// The answer to a post whose form instance is not this session's open one.
void refuseInstance(RequestContext& ctx, FormCall& call, bool saved) {
  ctx.status = saved ? 409 : 403;
  const std::string message =
      saved ? "This form has been saved already." : "This form is no longer open. Please open it again.";
  if (call.popup || ctx.ajax) {
    Routes::popupFrame(ctx, call.form.procedure, [&] {
      ctx.raw("<div class=\"alert\">");
      ctx.text(message);
      ctx.raw("</div>");
      writeAlert(ctx, message);
    });
    return;
  }
  ctx.alert(message);
  Routes::framePage(ctx, ctx.site().title, [&] {
    ctx.raw("<div class=\"alert\">");
    ctx.text(message);
    ctx.raw("</div>");
  });
}

void postRecordPage(RequestContext& ctx, FormCall& call) {
  const FormDecl& f = call.form;
  if (ctx.hasValue("Delete_btn")) {
    call.action = FormAction::Delete;
    const std::string key = ctx.value(f.keyField);
    if (!record_rows::remove(ctx, call, key)) {
      if (call.alert == "Record not found") {
        ctx.status = 404;
        ctx.text("Record not found");
        return;
      }
      call.viewOnly = true;
      drawAgain(ctx, call);
      return;
    }
    call.rowKey = key;
    if (call.popup)
      popupDone(ctx, call, key);
    else
      goOn(ctx, call);
    return;
  }
  // Every post names its instance, a look-up's choice too: the list carries the id of the
  // form whose look-up button opened it, so a choice fills that form whatever other form
  // of the session opened a look-up since.
  const bool lookupBack = ctx.hasValue("LookupField") && ctx.hasValue("_lookupvalue");
  auto instance = FormInstances::find(ctx.session(), f.procedure, ctx.value(kFormStateName));
  if (!instance || instance->saved) {
    refuseInstance(ctx, call, instance.has_value());
    return;
  }
  fromInstance(call, *instance);
  if (ctx.hasValue("_lookup_")) {
    const FormField* field = fieldNamed(f, ctx.value("_lookup_"));
    if (!field || field->lookup.empty() || call.fixed(*field)) {
      ctx.redirect(f.procedure, {{kFormStateName, call.formId}});
      return;
    }
    // What was typed is kept in the instance while the list is open (only the fields the
    // post carries: a field checked meanwhile keeps what its check stored).
    std::vector<std::string> carried;
    for (const auto& t : f.tabs)
      for (const auto& other : t.fields)
        if (!call.fixed(other) && other.kind != FieldKind::Password && ctx.hasValue(other.name) &&
            validUtf8(ctx.value(other.name))) {
          call.fields.set(other.name, ctx.value(other.name));
          carried.push_back(other.name);
        }
    (void)FormInstances::keepValues(ctx.session(), instanceOf(call), carried);
    // The list may narrow itself by what was typed in the field (a half-typed suburb).
    if (validUtf8(call.fields.get(field->name)))
      ctx.setSessionValue(field->name, call.fields.get(field->name));
    std::vector<std::pair<std::string, std::string>> query{
        {"LookupField", field->name}, {"LookupFrom", f.procedure}, {kFormStateName, call.formId}};
    if (call.popup) query.emplace_back("_popup_", "1");
    ctx.redirect(field->lookup, query);
    return;
  }
  if (lookupBack) {
    const FormField* field = fieldNamed(f, ctx.value("LookupField"));
    const std::string chosen = ctx.value("_lookupvalue");
    const NamedValues before = call.fields;
    if (field && !field->lookup.empty() && !call.fixed(*field) && field->takeLookup && !chosen.empty() &&
        field->takeLookup(ctx, call, chosen)) {
      FormInstance kept = instanceOf(call);
      std::vector<std::string> names = changedFields(call, before);
      if (const std::string told = toldText(call); !told.empty()) {
        kept.values.set(kToldName, told);
        names.emplace_back(kToldName);
      }
      (void)FormInstances::keepValues(ctx.session(), kept, names);
    }
    std::vector<std::pair<std::string, std::string>> query{{kFormStateName, call.formId}};
    if (call.popup) query.emplace_back("_popup_", "1");  // back into the dialog the look-up came from
    ctx.redirect(f.procedure, query);
    return;
  }
  if (call.action == FormAction::View) {
    // A view has nothing to save.
    if (call.popup)
      popupDone(ctx, call, {});
    else
      goOn(ctx, call, true);
    return;
  }
  takeFields(ctx, call);
  if (scopeChanged(ctx, call)) {
    drawAgain(ctx, call);
    return;
  }
  if (f.taken) f.taken(ctx, call);
  // Every field is checked, so the form comes back with all that needs mending at once.
  for (std::size_t t = 0; t < f.tabs.size(); ++t) {
    if (!call.tabShown(ctx, t)) continue;
    for (const auto& field : f.tabs[t].fields)
      if (!call.fixed(field)) validateField(ctx, call, field);
  }
  call.tab = 0;
  if (f.validate) f.validate(ctx, call);
  if (!call.failed() && !record_rows::save(ctx, call, *instance) && call.savedAlready) {
    // A second save of the form at the same moment (a double click) waited for the first.
    refuseInstance(ctx, call, true);
    return;
  }
  if (call.failed()) {
    drawAgain(ctx, call);
    return;
  }
  if (f.saved) f.saved(ctx, call);
  if (call.popup) {
    popupDone(ctx, call, call.rowKey);
    return;
  }
  goOn(ctx, call);
}

// Cancel: the hook runs with the form as the page's instance holds it; a record page's
// instance is closed in the same transaction, so a cancelled form is never saved after.
void cancelCall(RequestContext& ctx, FormCall& call) {
  const FormDecl& f = call.form;
  if (!f.record) {
    f.cancelled(ctx, call);
    return;
  }
  auto instance = FormInstances::find(ctx.session(), f.procedure, ctx.value(kFormStateName));
  if (!instance || instance->saved) return;
  fromInstance(call, *instance);
  db::Transaction tx;
  if (!tx.ok() || !FormInstances::claim(ctx.session(), *instance)) return;
  f.cancelled(ctx, call);
  (void)tx.commit();
}

}  // namespace

std::optional<std::string> FormEngine::lookupScope(RequestContext& ctx) {
  if (!ctx.hasValue("LookupField")) return std::nullopt;
  const std::string from = ctx.value("LookupFrom");
  const PageRoute* route = RequestContext::plainPageName(from) ? ctx.routes().find(from) : nullptr;
  if (!route) return std::nullopt;
  auto instance = FormInstances::find(ctx.session(), route->procedure, ctx.value(kFormStateName));
  if (!instance || instance->saved || !instance->values.has(kScopeName)) return std::nullopt;
  return instance->values.get(kScopeName);
}

namespace {

// A right the session's user lacks: the refusal in place of the form.
bool refusedRight(RequestContext& ctx, const FormDecl& f) {
  if (!f.allowed || f.allowed(ctx)) return false;
  ctx.status = 403;
  ctx.raw("<div class=\"alert\">");
  ctx.text("You are not permitted to use this page.");
  ctx.raw("</div>");
  return true;
}

}  // namespace

void FormEngine::draw(RequestContext& ctx, const FormDecl& f) {
  if (f.loginRequired && !ctx.loggedIn()) return;
  if (refusedRight(ctx, f)) return;
  saveReferer(ctx, f);
  FormCall call(f);
  call.popup = ctx.value("_popup_") == "1";
  if (f.record) {
    if (!openRecordPage(ctx, call)) {
      ctx.raw("<div class=\"alert\">");
      ctx.text("Record not found");
      ctx.raw("</div>");
      return;
    }
    if (f.opened) f.opened(ctx, call);
  } else {
    // A memory form is always saved as a change of its one record (nothing reads the
    // action of one, so drawing it stores nothing in the session).
    call.viewOnly = ctx.hasValue("View_btn");
    for (const auto& t : f.tabs)
      for (const auto& field : t.fields) call.fields.set(field.name, restoreValue(ctx, field));
    if (ctx.hasSessionValue(f.procedure + kToldName)) {
      takeTold(call, ctx.sessionValue(f.procedure + kToldName));
      ctx.deleteSessionValue(f.procedure + kToldName);
    }
  }
  drawCall(ctx, call);
}

void FormEngine::post(RequestContext& ctx, const FormDecl& f) {
  if (f.loginRequired && !ctx.loggedIn()) {
    ctx.redirect(ctx.site().loginPage);
    return;
  }
  if (refusedRight(ctx, f)) return;
  FormCall call(f);
  call.popup = ctx.value("_popup_") == "1";
  if (ctx.hasValue("cancel_btn") && f.cancelled) cancelCall(ctx, call);
  if (ctx.hasValue("cancel_btn") || ctx.hasValue("close_btn")) {
    if (call.popup)
      popupDone(ctx, call, {});
    else
      goOn(ctx, call, true);
    return;
  }
  if (f.record) {
    postRecordPage(ctx, call);
    return;
  }
  if (ctx.hasValue("_lookup_")) {
    const FormField* field = fieldNamed(f, ctx.value("_lookup_"));
    if (field && !field->lookup.empty() && !call.fixed(*field))
      openLookup(ctx, call, *field);
    else
      ctx.redirect(f.procedure);
    return;
  }
  if (ctx.hasValue("LookupField") && ctx.hasValue("_lookupvalue")) {
    const FormField* field = fieldNamed(f, ctx.value("LookupField"));
    if (field && !field->lookup.empty() && !call.fixed(*field))
      takeLookup(ctx, call, *field);
    else
      ctx.redirect(f.procedure);
    return;
  }
  if (f.tabStyle == kWizardStyle && (ctx.hasValue("wiznext_btn") || ctx.hasValue("wizprevious_btn"))) {
    stepWizard(ctx, call);
    return;
  }
  ctx.deleteSessionValue(f.procedure + "_ChainTo");
  // Take the fields in, then check every one in form order; the first failure names the
  // invalid field and its tab, and each failed field says why beside it.
  takeFields(ctx, call);
  if (f.taken) f.taken(ctx, call);
  for (std::size_t t = 0; t < f.tabs.size(); ++t) {
    if (!call.tabShown(ctx, t)) continue;
    for (const auto& field : f.tabs[t].fields) validateField(ctx, call, field);
  }
  call.tab = 0;
  keepAll(ctx, call);
  if (f.validate) f.validate(ctx, call);
  if (call.failed()) {
    drawAgain(ctx, call);
    return;
  }
  if (f.saved) f.saved(ctx, call);
  // The save itself may be refused (the database, a number that could not be had).
  if (call.failed()) {
    drawAgain(ctx, call);
    return;
  }
  if (call.popup) {
    popupDone(ctx, call, {});  // a memory form has no row
    return;
  }
  goOn(ctx, call);
}

bool FormEngine::part(RequestContext& ctx, const FormDecl& f, std::string_view lower) {
  const std::string p = lowerAscii(f.procedure);
  if (f.loginRequired && !ctx.loggedIn()) return true;
  if (f.allowed && !f.allowed(ctx)) {
    ctx.status = 403;
    return true;
  }
  FormCall call(f);
  std::optional<FormInstance> instance;
  if (f.record) {
    // A record page's part works on the instance its page carries; without one nothing
    // can be typed and nothing is kept.
    instance = FormInstances::find(ctx.session(), f.procedure, ctx.value(kFormStateName));
    if (instance && !instance->saved)
      fromInstance(call, *instance);
    else
      call.viewOnly = true;
  } else {
    for (const auto& t : f.tabs)
      for (const auto& field : t.fields)
        call.fields.set(field.name,
                        field.kind == FieldKind::Password ? std::string() : ctx.sessionValue(field.name));
  }
  // What a check found worth keeping: the session's value, or the instance's (only the
  // fields this request carries or filled, so two checks at once keep both).
  const auto keep = [&](std::vector<const FormField*> kept) {
    std::vector<std::string> names;
    for (const FormField* field : kept) {
      if (!f.record)
        keepInSession(ctx, *field, call.fields.get(field->name));
      else if (validUtf8(call.fields.get(field->name)) && field->kind != FieldKind::Password)
        names.push_back(field->name);
    }
    if (instance && !call.viewOnly) (void)FormInstances::keepValues(ctx.session(), instanceOf(call), names);
  };
  for (std::size_t t = 0; t < f.tabs.size(); ++t) {
    const bool named =
        lower == p + "_tab_" + std::to_string(t) || lower == p + "_nexttab_" + std::to_string(t);
    if (named && !call.tabShown(ctx, t)) return true;  // a tab that is not there shows nothing
    if (lower == p + "_tab_" + std::to_string(t)) {
      writeTab(ctx, call, static_cast<int>(t), nullptr);
      return true;
    }
    if (lower == p + "_nexttab_" + std::to_string(t)) {
      // Every field of the tab is checked, as the page shows it (the script posts the
      // step's fields; what was typed is kept as the page version keeps it); the failed
      // ones are drawn again marked. A step that passes is the one to show after it.
      call.retrying = true;
      std::vector<const FormField*> carried;
      for (const auto& field : f.tabs[t].fields) {
        if (!call.fixed(field) && ctx.hasValue(field.name)) {
          call.fields.set(field.name, ctx.value(field.name));
          carried.push_back(&field);
        }
      }
      keep(carried);
      for (const auto& field : f.tabs[t].fields) {
        if (!call.viewOnly) validateField(ctx, call, field);
        if (call.errors.count(field.name)) {
          writeValue(ctx, call, field, false);
          writeComment(ctx, call, field);
        }
      }
      writeAlert(ctx, call.alert);
      if (!call.failed()) {
        const int next = std::min(static_cast<int>(t) + 1, static_cast<int>(f.tabs.size()) - 1);
        ctx.setSessionValue("showtab_" + f.procedure, std::to_string(next));
        ctx.raw("<div id=\"vok-wizard-step\" hidden data-step=\"" + std::to_string(next) + "\"></div>");
      }
      return true;
    }
  }
  FieldAt at = findField(f, lower);
  if (!at.field) return false;
  const FormField& field = *at.field;
  // A file input has no value request (its files travel with the post), and a field of
  // a tab that is not there for the session is neither drawn nor taken: nothing is sent.
  if (field.kind == FieldKind::File || !call.tabShown(ctx, static_cast<std::size_t>(at.tab))) return true;
  const std::string event = ctx.value("event");
  if (event == "257") return true;
  if (event == "1") {
    if (call.fixed(field)) return true;
    call.fields.set(field.name, ctx.hasValue("NewValue") ? ctx.value("NewValue") : ctx.value("Value"));
    validateField(ctx, call, field);
    std::vector<const FormField*> filled;
    if (!call.failed() && field.onValue)
      for (const std::string& name : field.onValue(ctx, call))
        if (const FormField* other = fieldNamed(f, name); other && other != &field) filled.push_back(other);
    if (!call.failed()) {
      filled.insert(filled.begin(), &field);
      keep(filled);
      filled.erase(filled.begin());
    }
    // Text the field cannot hold is shown as nothing (the page keeps what was typed).
    if (!validUtf8(call.fields.get(field.name))) call.fields.set(field.name, "");
    writeValue(ctx, call, field, false);
    for (const FormField* other : filled) writeValue(ctx, call, *other, false);
    writeAlert(ctx, call.alert);
    writeComment(ctx, call, field);
    if (!call.failed() && call.focusNext && !call.focusNext->empty())
      ctx.raw("<div id=\"vok-focus\" hidden data-focus-to=\"" +
              lowerAscii(f.procedure + "_" + FormEngine::noColon(*call.focusNext)) + "\"></div>");
    return true;
  }
  writeValue(ctx, call, field, false);
  if (event == "523") writeComment(ctx, call, field);
  return true;
}

void FormEngine::add(Routes& routes, std::shared_ptr<const FormDecl> form, std::vector<std::string> names,
                     std::string title) {
  PageRoute r;
  r.procedure = form->procedure;
  r.names = std::move(names);
  r.loginRequired = form->loginRequired;
  r.checksText = true;  // each field refuses text that is not UTF-8 with its own message
  r.title = std::move(title);
  r.post = [form](RequestContext& ctx) { FormEngine::post(ctx, *form); };
  r.parts = [form](RequestContext& ctx, std::string_view name) { return FormEngine::part(ctx, *form, name); };
  routes.addTag(form->procedure, [form](RequestContext& ctx) { FormEngine::draw(ctx, *form); });
  routes.addPage(std::move(r));
}

}  // namespace vok::web
