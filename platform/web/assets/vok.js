// The portals' page script: a few behaviours the pages declare with data attributes,
// so that no page carries script text of its own (the pages' security policy allows
// only this file). Without it every page still works: forms post, buttons open pages.
(function () {
  "use strict";

  function token() {
    return document.body.getAttribute("data-token") || "";
  }

  function parse(html) {
    var t = document.createElement("template");
    t.innerHTML = html;
    return t.content;
  }

  // Posts name/value pairs to a partial-request name and swaps the elements of the
  // answer into the page by their ids; the answer's text comes back. `from` is the field
  // whose change asked it (the answer may move the focus on from it). `current`, when
  // given, says whether the answer is still wanted when it arrives (else it is dropped,
  // and null comes back).
  function postPart(url, values, from, current) {
    var body = new URLSearchParams();
    body.append("_token", token());
    Object.keys(values).forEach(function (k) { body.append(k, values[k]); });
    return fetch(url, {
      method: "POST",
      credentials: "same-origin",
      headers: { "X-Requested-With": "vok" },
      body: body
    }).then(function (r) { return r.ok ? r.text() : ""; }).then(function (html) {
      if (current && !current()) return null;
      swap(html, from);
      return html;
    });
  }

  // The last value request sent for each field: answers can arrive out of order, and an
  // older one must not be drawn over what a newer change asked.
  var asked = Object.create(null);

  var TYPED = "input:not([type=button]):not([type=submit]):not([type=hidden]), select, textarea";

  function swap(html, from) {
    if (!html) return;
    var answer = Array.from(parse(html).children);
    // The answer names the field to go on to (a typed code that filled others): the focus
    // moves there from the field that asked, never from one the user has gone on to.
    var next = answer.filter(function (el) { return el.id === "vok-focus"; })[0];
    var nextId = next && next.getAttribute("data-focus-to");
    var stays = document.activeElement;
    var cell = from && from.closest(".nt-form-div");
    var moves = nextId && (!stays || stays === document.body || stays === from || (cell && cell.contains(stays)));
    if (moves && document.getElementById(nextId)) document.getElementById(nextId).focus();
    // A copy of the answer's elements: each one moved into the page leaves the answer.
    answer.forEach(function (el) {
      if (el.id === "vok-alert") { showAlert(el); return; }
      if (el.id === "vok-focus") return;
      var old = el.id ? document.getElementById(el.id) : null;
      if (!old) return;
      // The field being typed into stays (with the new marks), so no keystroke is lost.
      var active = document.activeElement;
      if (active && active.name && active.matches(TYPED) && old.contains(active)) {
        var fresh = el.querySelector("[name='" + CSS.escape(active.name) + "']");
        if (fresh) {
          active.className = fresh.className;
          return;
        }
      }
      old.replaceWith(el);
      if (el.querySelectorAll) showCalendars(el);
    });
    if (moves && document.getElementById(nextId)) document.getElementById(nextId).focus();
  }

  // A message stands in the page (or the dialog) above its form, never in a pop-up that
  // stops the typing; a form that came back with its errors listed shows no other.
  function showAlert(el, where) {
    var text = el && el.getAttribute("data-alert");
    if (!text) return;
    var host = where || document.querySelector("dialog.vok-popup[open]") || document.querySelector(".PageBodyDiv") ||
      document.body;
    if (host.querySelector("#vok-errors")) return;
    var box = host.querySelector(".vok-message");
    if (!box) {
      box = document.createElement("div");
      box.className = "vok-message";
      box.setAttribute("role", "alert");
      var first = host.querySelector(".adiv");
      if (first && first.parentNode) first.parentNode.insertBefore(box, first); else host.prepend(box);
    }
    box.textContent = text;
    box.removeAttribute("data-refused");
  }

  // A field's check passed: the message its last check left goes (a post's refusal stays,
  // however late the check of the field left for the Save comes back).
  function clearMessage(el) {
    var host = el.closest("dialog.vok-popup") || document.querySelector(".PageBodyDiv") || document.body;
    var box = host.querySelector(".vok-message");
    if (box && !box.hasAttribute("data-refused")) box.remove();
  }

  // What a field posts: an unticked box posts nothing, sent as empty.
  function fieldValue(el) {
    return el.type === "checkbox" ? (el.checked ? el.value : "") : el.value;
  }

  // A calendar beside a date entry: the day chosen goes into the entry as dd/mm/yyyy,
  // which is then checked like typed text.
  function pickDate(picker) {
    var entry = document.getElementById(picker.getAttribute("data-date-for"));
    var day = /^(\d{4})-(\d{2})-(\d{2})$/.exec(picker.value);
    if (!entry || !day) return;
    entry.value = day[3] + "/" + day[2] + "/" + day[1];
    entry.dispatchEvent(new Event("change", { bubbles: true }));
  }

  // The calendar opens on the entry's day when it holds one.
  function calendarFromEntry(picker) {
    var entry = document.getElementById(picker.getAttribute("data-date-for"));
    var day = entry && /^(\d{1,2})\/(\d{1,2})\/(\d{4})$/.exec(entry.value.trim());
    if (day) picker.value = day[3] + "-" + ("0" + day[2]).slice(-2) + "-" + ("0" + day[1]).slice(-2);
  }

  function showCalendars(root) {
    root.querySelectorAll("input.vok-datepick[hidden]").forEach(function (picker) {
      picker.hidden = false;
      calendarFromEntry(picker);
    });
  }

  function onFieldChange(ev) {
    var el = ev.target;
    if (el.matches("input.vok-datepick")) {
      pickDate(el);
      return;
    }
    var part = el.getAttribute("data-part");
    if (!part) return;
    var values = { event: "1", Value: fieldValue(el), field: el.name };
    // A record form's check works on the form instance its page carries.
    var instance = el.form && el.form.querySelector("input[name='FormState']");
    if (instance) values.FormState = instance.value;
    var key = part + "\n" + (values.FormState || "");
    var sent = (asked[key] || 0) + 1;
    asked[key] = sent;
    postPart(part, values, el, function () { return asked[key] === sent; }).then(function (html) {
      if (html !== null && html.indexOf("id=\"vok-alert\"") < 0) clearMessage(el);
    });
  }

  // ---- Dialogs. A dialog holds a page's part (a record form opened from its list, or a
  // look-up list opened from a form); a look-up opened from a form in a dialog stacks
  // over it and hands its choice back to that dialog.

  function request(url, method, body) {
    return fetch(url, { method: method, credentials: "same-origin", body: body }).then(function (r) {
      if (r.status === 413 || r.status === 503) {
        // More than the server takes, or the server could not do it now (its database out
        // of reach): the refusal carries the server's message for the form to show, and
        // the form stays as typed (sent again without the script, it would be lost).
        return r.text().then(function (html) {
          var refused = new Error("the server refused: " + r.status);
          refused.answer = html;
          throw refused;
        });
      }
      if (!r.ok) throw new Error("the server refused: " + r.status);
      return r.text();
    });
  }

  function fillDialog(dialog, html) {
    dialog.replaceChildren(parse(html));
    // The page's popup container stays hidden until its dialog shows it.
    dialog.querySelectorAll("div[id^='popup_'].nt-hidden").forEach(function (el) {
      el.classList.remove("nt-hidden");
    });
    var titled = dialog.querySelector("[data-popup-title]");
    if (titled && titled.getAttribute("data-popup-title")) {
      var title = document.createElement("div");
      title.className = "vok-popup-title";
      title.textContent = titled.getAttribute("data-popup-title");
      dialog.prepend(title);
    }
    var alertEl = dialog.querySelector("#vok-alert");
    if (alertEl) {
      alertEl.remove();
      showAlert(alertEl, dialog);
    }
    showCalendars(dialog);
    var focus = dialog.querySelector("[data-focus]");
    if (focus) focus.focus();
  }

  function openDialog(html, kind, opener) {
    var dialog = document.createElement("dialog");
    dialog.className = "vok-popup";
    dialog.setAttribute("data-kind", kind);
    dialog.vokOpener = opener || null;
    document.body.appendChild(dialog);
    dialog.addEventListener("close", function () { dialog.remove(); });
    fillDialog(dialog, html);
    dialog.showModal();
    return dialog;
  }

  // The values a form would post, with the button that sent it and the popup flag.
  function formValues(form, button) {
    var values = new URLSearchParams(new FormData(form));
    if (button && button.name) values.append(button.name, button.value);
    values.set("_popup_", "1");
    return values;
  }

  // A record button of a list: the form in a dialog over the list (a delete posts and
  // only shows a dialog when it is refused).
  function openRecord(form, button, bar) {
    return askRecord(form.getAttribute("action"), form.method.toLowerCase() === "post",
      formValues(form, button), bar.getAttribute("data-list"));
  }

  function askRecord(action, post, values, list) {
    var asked = post ? request(action, "POST", values) : request(action + "?" + values.toString(), "GET");
    return asked.then(function (html) {
      if (parse(html).getElementById("vok-popup-done")) return popupDone(null, list, html);
      var dialog = openDialog(html, "form", null);
      dialog.vokList = list;
    });
  }

  function listTable(list) {
    return Array.prototype.find.call(document.querySelectorAll("table[data-click]"), function (t) {
      return t.getAttribute("data-click").toLowerCase() === list;
    });
  }

  // What a list carries into its requests (a list inside a form: the form it stands in),
  // added to `values` (an object or URLSearchParams).
  function carriedOf(list, values) {
    var holder = listTable(list) || Array.prototype.find.call(document.querySelectorAll("[data-list][data-carry]"),
      function (el) { return el.getAttribute("data-list") === list; });
    new URLSearchParams((holder && holder.getAttribute("data-carry")) || "").forEach(function (v, k) {
      if (values instanceof URLSearchParams) values.set(k, v); else values[k] = v;
    });
    return values;
  }

  // A record button of a list inside another form (no form of its own): the request is
  // made here, for the row selected in the list's table; a delete posts with the token.
  function openEmbeddedRecord(button) {
    var bar = button.closest("[data-embedded]");
    var list = bar.getAttribute("data-list");
    var table = listTable(list);
    var values = new URLSearchParams();
    values.append(button.getAttribute("data-record"), button.value);
    values.append(bar.getAttribute("data-key"), (table && table.getAttribute("data-nt-value")) || "");
    values.set("_popup_", "1");
    carriedOf(list, values);
    var post = button.getAttribute("data-record") === "Delete_btn";
    if (post) values.append("_token", token());
    return askRecord(bar.getAttribute("data-form"), post, values, list);
  }

  // A header or page link of a list inside another form: the list is asked again in place.
  function refreshEmbedded(link, list) {
    var values = {};
    new URL(link.getAttribute("href"), window.location.href).searchParams.forEach(function (v, k) {
      values[k] = v;
    });
    return postPart(list + "_refresh", values);
  }

  // A save, cancel or step of a form in a dialog.
  function postPopupForm(form, button, dialog) {
    if (button && (button.name === "cancel_btn" || button.name === "close_btn")) {
      dialog.close();
      return Promise.resolve();
    }
    return request(form.getAttribute("action"), "POST", formValues(form, button)).then(function (html) {
      if (parse(html).getElementById("vok-popup-done")) return popupDone(dialog, dialog.vokList, html);
      fillDialog(dialog, html);  // refused: the form again with its alert
    });
  }

  // The server saved (or deleted): the list behind is refreshed in place; the dialog
  // shows the saved row when the form goes on to it, else it closes.
  function popupDone(dialog, list, html) {
    var done = parse(html).getElementById("vok-popup-done");
    var next = done.getAttribute("data-next");
    var refreshed = refreshList(list, done.getAttribute("data-action"), done.getAttribute("data-key"));
    if (dialog && next) {
      return refreshed.then(function () { return request(next, "GET"); }).then(function (view) {
        fillDialog(dialog, view);
      });
    }
    if (dialog) dialog.close();
    return refreshed;
  }

  // A changed row's cells are sent again; an added or removed row redraws the list.
  function refreshList(list, action, key) {
    if (!list) return Promise.resolve();
    var whole = function () { return postPart(list + "_refresh", carriedOf(list, {})); };
    var table = listTable(list);
    if (action !== "2" || !key || !table) return whole();
    var values = carriedOf(list, {});
    values[table.getAttribute("data-key")] = key;
    return postPart(list + "_row", values).then(function (html) { return html ? html : whole(); });
  }

  // A look-up opens its list in a dialog over the form: the form's values are posted as
  // the button would post them (so what was typed is kept), and the list comes back as
  // the page's part alone. Without the script the button opens the list as a page.
  function openLookup(form, button, opener) {
    var values = formValues(form, button);
    values.append("_lookup_", button.value);
    return request(form.getAttribute("action"), "POST", values).then(function (html) {
      openDialog(html, "lookup", opener);
    });
  }

  // A look-up's choice for a form in a dialog goes back into that dialog. The list's
  // dialog closes first: closing gives the focus back to where it was before the list
  // opened, and the form's field to go on to takes it after.
  function chooseInPopup(form, button, dialog) {
    return request(form.getAttribute("action"), "POST", formValues(form, button)).then(function (html) {
      var opener = dialog.vokOpener;
      dialog.close();
      fillDialog(opener, html);
    });
  }

  // Whether the server would refuse the form's post as too large, counted as the server
  // counts it (the page states its room): such a post is never sent, so the form stays
  // as typed with the site's message, as in a dialog.
  function tooLarge(form, button) {
    var room = (document.body.getAttribute("data-post-room") || "").split(" ").map(Number);
    if (room.length !== 2 || !window.Blob) return false;
    var data = new FormData(form);
    if (button && button.name) data.append(button.name, button.value);
    var multipart = form.enctype === "multipart/form-data";
    var values = 0;
    var total = 0;
    data.forEach(function (value, name) {
      var file = typeof value !== "string";
      // A multipart part's framing at the least (post_reader.cpp counts the same and its
      // boundary and type besides), so the script never holds back what the server takes.
      var n = multipart ? 47 + new Blob([name]).size + (file ? 13 + new Blob([value.name]).size + value.size : new Blob([value]).size)
        : 64 + encodeURIComponent(name).length + encodeURIComponent(value).length + 1;
      total += n;
      if (!file) values += n;
    });
    return values > room[0] || total > (multipart ? room[1] : room[0]);
  }

  function tooLargeRefusal() {
    var told = document.createElement("div");
    told.setAttribute("data-alert", document.body.getAttribute("data-too-large") || "");
    var refused = new Error("too large to send");
    refused.alert = told;
    return refused;
  }

  function onSubmit(ev) {
    var form = ev.target;
    if (!window.fetch || !window.HTMLDialogElement || form.vokPlain) return;
    var button = ev.submitter;
    var dialog = form.closest("dialog.vok-popup");
    var handled = null;
    if (button && button.matches("[data-wizard-move]")) {
      handled = moveWizard(form, button);
    } else if (button && button.matches("button.LookupButton[data-popup]")) {
      handled = openLookup(form, button, dialog);
    } else if (!dialog) {
      var bar = form.closest("[data-popup-form]");
      if (bar) handled = openRecord(form, button, bar);
      else if (form.method.toLowerCase() === "post" && tooLarge(form, button)) handled = Promise.reject(tooLargeRefusal());
    } else if (dialog.getAttribute("data-kind") === "lookup") {
      // A choice for a form on a page goes to that page as the button posts it.
      if (dialog.vokOpener) handled = chooseInPopup(form, button, dialog);
    } else {
      handled = postPopupForm(form, button, dialog);
    }
    if (!handled) return;
    ev.preventDefault();
    // Should the script's way fail, the button does what it does without the script; a
    // post too large to be taken leaves the form as typed, with the server's message.
    handled.catch(function (e) {
      if (e && (e.answer !== undefined || e.alert)) {
        var host = dialog || document.querySelector(".PageBodyDiv") || document.body;
        var listed = host.querySelector("#vok-errors");
        if (listed) listed.remove();
        showAlert(e.alert || parse(e.answer).getElementById("vok-alert"), host);
        var told = host.querySelector(".vok-message");
        if (told) {
          told.setAttribute("data-refused", "");
          told.scrollIntoView({ block: "nearest" });
        }
        return;
      }
      form.vokPlain = true;
      form.requestSubmit(button);
    });
  }

  // ---- A wizard (tab style 7): the steps move in place; Next asks the server to check
  // the step shown (its answer marks the failed fields, or names the step to show).

  function showStep(form, outer, step) {
    var name = outer.getAttribute("data-wizard");
    var last = Number(outer.getAttribute("data-steps")) - 1;
    for (var t = 0; t <= last; t++) {
      var tab = document.getElementById("tab_" + name + t + "_div");
      if (tab) tab.hidden = t !== step;
    }
    form.querySelector("input[name='_wizstep']").value = String(step);
    form.querySelectorAll("[data-wizard-move]").forEach(function (b) {
      b.hidden = b.getAttribute("data-wizard-move") === "previous" ? step === 0 : step === last;
    });
    var shown = document.getElementById("tab_" + name + step + "_div");
    var first = shown && shown.querySelector("input:not([type=hidden]):not([disabled]), select, textarea");
    if (first) first.focus();
  }

  function moveWizard(form, button) {
    var outer = form.querySelector("[data-wizard]");
    if (!outer) return null;
    var step = Number(form.querySelector("input[name='_wizstep']").value);
    if (button.getAttribute("data-wizard-move") === "previous") {
      showStep(form, outer, Math.max(step - 1, 0));
      return Promise.resolve();
    }
    var name = outer.getAttribute("data-wizard");
    var values = {};
    var tab = document.getElementById("tab_" + name + step + "_div");
    if (tab) {
      tab.querySelectorAll("input[name], select[name], textarea[name]").forEach(function (el) {
        if (!el.disabled) values[el.name] = fieldValue(el);
      });
    }
    var instance = form.querySelector("input[name='FormState']");
    if (instance) values.FormState = instance.value;
    return postPart(name + "_nexttab_" + step, values).then(function (html) {
      var moved = parse(html).getElementById("vok-wizard-step");
      if (moved) showStep(form, outer, Number(moved.getAttribute("data-step")));
    });
  }

  function onClick(ev) {
    var closer = ev.target.closest("[data-close-popup]");
    if (closer) {
      var open = closer.closest("dialog");
      if (open) open.close();
      return;
    }
    // A link inside a dialog (a look-up list's sort header) answers inside that dialog.
    var inDialog = ev.target.closest("dialog.vok-popup a[href]");
    if (inDialog && window.fetch && !inDialog.getAttribute("href").startsWith("#")) {
      ev.preventDefault();
      var href = inDialog.getAttribute("href");
      var popupDialog = inDialog.closest("dialog");
      request(href + (href.indexOf("?") < 0 ? "?" : "&") + "_popup_=1", "GET").then(function (html) {
        fillDialog(popupDialog, html);
      }).catch(function () { window.location.href = href; });
      return;
    }
    var embeddedButton = ev.target.closest("[data-embedded] button[data-record]");
    if (embeddedButton && window.fetch && window.HTMLDialogElement) {
      ev.preventDefault();
      var question = embeddedButton.getAttribute("data-confirm");
      if (question && !window.confirm(question)) return;
      openEmbeddedRecord(embeddedButton).catch(function () {});
      return;
    }
    var embeddedLink = ev.target.closest("[data-embedded-list] a[href]");
    if (embeddedLink && window.fetch) {
      ev.preventDefault();
      refreshEmbedded(embeddedLink, embeddedLink.closest("[data-embedded-list]").getAttribute("data-embedded-list"));
      return;
    }
    var confirmEl = ev.target.closest("[data-confirm]");
    if (confirmEl && !window.confirm(confirmEl.getAttribute("data-confirm"))) {
      ev.preventDefault();
      return;
    }
    var tab = ev.target.closest(".vok-tabs a[href^='#']");
    if (tab) {
      ev.preventDefault();
      showTab(tab);
      return;
    }
    // A button in a row (a look-up's Select) acts alone: a row click posted beside its
    // form would race it for the session.
    if (ev.target.closest("button, a, input, select, textarea")) return;
    var row = ev.target.closest("tr[data-nt-id]");
    if (row) selectRow(row);
  }

  function showTab(link) {
    var list = link.closest(".vok-tabs");
    list.querySelectorAll("a").forEach(function (a) {
      var panel = document.getElementById(a.getAttribute("href").slice(1));
      var on = a === link;
      a.parentElement.classList.toggle("vok-tab-on", on);
      if (panel) panel.hidden = !on;
    });
  }

  function selectRow(row) {
    var table = row.closest("table[data-click]");
    if (!table) return;
    table.querySelectorAll("tr.nt-selected").forEach(function (r) { r.classList.remove("nt-selected"); });
    row.classList.add("nt-selected");
    table.setAttribute("data-nt-value", row.getAttribute("data-nt-id"));
    // The record buttons below the list act on the row chosen.
    var outer = table.closest(".adiv");
    if (outer) {
      outer.querySelectorAll("input[data-selected-key]").forEach(function (input) {
        input.value = row.getAttribute("data-nt-id");
      });
    }
    var values = { _Clicked: "1" };
    // A list inside a form carries what it was drawn for (the job the form shows).
    new URLSearchParams(table.getAttribute("data-carry") || "").forEach(function (v, k) { values[k] = v; });
    values[table.getAttribute("data-key")] = row.getAttribute("data-nt-id");
    postPart(table.getAttribute("data-click"), values);
  }

  document.addEventListener("DOMContentLoaded", function () {
    document.addEventListener("change", onFieldChange);
    document.addEventListener("click", onClick);
    document.addEventListener("submit", onSubmit);
    document.querySelectorAll(".vok-tabs").forEach(function (list) {
      var first = list.querySelector(".vok-tab-on a") || list.querySelector("a");
      if (first) showTab(first);
    });
    showCalendars(document);
    var focus = document.querySelector("[data-focus]");
    if (focus) focus.focus();
    showAlert(document.getElementById("vok-alert"));
  });
})();
