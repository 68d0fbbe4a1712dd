// The portals' page script: a few behaviours the pages declare with data attributes,
// so that no page carries script text of its own (the pages' security policy allows
// only this file).
(function () {
  "use strict";

  function token() {
    return document.body.getAttribute("data-token") || "";
  }

  // Posts name/value pairs to a partial-request name and swaps the elements of the
  // answer into the page by their ids.
  function postPart(url, values) {
    var body = new URLSearchParams();
    body.append("_token", token());
    Object.keys(values).forEach(function (k) { body.append(k, values[k]); });
    return fetch(url, {
      method: "POST",
      credentials: "same-origin",
      headers: { "X-Requested-With": "vok" },
      body: body
    }).then(function (r) { return r.ok ? r.text() : ""; }).then(swap);
  }

  function swap(html) {
    if (!html) return;
    var t = document.createElement("template");
    t.innerHTML = html;
    Array.prototype.forEach.call(t.content.children, function (el) {
      if (el.id === "vok-alert") { showAlert(el); return; }
      var old = el.id ? document.getElementById(el.id) : null;
      if (!old) return;
      // The field being typed into stays (with the new marks), so no keystroke is lost.
      var active = document.activeElement;
      if (active && active.name && old.contains(active)) {
        var fresh = el.querySelector("[name='" + CSS.escape(active.name) + "']");
        if (fresh) {
          active.className = fresh.className;
          return;
        }
      }
      old.replaceWith(el);
    });
  }

  function showAlert(el) {
    var text = el && el.getAttribute("data-alert");
    if (text) window.alert(text);
  }

  function onFieldChange(ev) {
    var el = ev.target;
    var part = el.getAttribute("data-part");
    if (!part) return;
    postPart(part, { event: "1", Value: el.value, field: el.name });
  }

  // A look-up opens its list in a dialog over the form: the form's values are posted as
  // the button would post them (so what was typed is kept), and the list comes back as
  // the page's part alone. Its Select buttons post to the form as they do on a page of
  // their own. Without the script the button opens the list as a page.
  function openPopup(button) {
    var form = button.form;
    var body = new URLSearchParams(new FormData(form));
    body.append("_lookup_", button.value);
    body.append("_popup_", "1");
    return fetch(form.getAttribute("action"), { method: "POST", credentials: "same-origin", body: body })
      .then(function (r) {
        if (!r.ok) throw new Error("look-up failed");
        return r.text();
      })
      .then(function (html) {
        var dialog = document.getElementById("vok-popup");
        if (!dialog) {
          dialog = document.createElement("dialog");
          dialog.id = "vok-popup";
          document.body.appendChild(dialog);
        }
        var t = document.createElement("template");
        t.innerHTML = html;
        dialog.replaceChildren(t.content);
        dialog.showModal();
      });
  }

  function onClick(ev) {
    var lookup = ev.target.closest("button.LookupButton[data-popup]");
    if (lookup && window.fetch && window.HTMLDialogElement) {
      ev.preventDefault();
      openPopup(lookup).catch(function () { lookup.form.requestSubmit(lookup); });
      return;
    }
    var closer = ev.target.closest("[data-close-popup]");
    if (closer) {
      var open = closer.closest("dialog");
      if (open) open.close();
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
    values[table.getAttribute("data-key")] = row.getAttribute("data-nt-id");
    postPart(table.getAttribute("data-click"), values);
  }

  document.addEventListener("DOMContentLoaded", function () {
    document.addEventListener("change", onFieldChange);
    document.addEventListener("click", onClick);
    document.querySelectorAll(".vok-tabs").forEach(function (list) {
      var first = list.querySelector(".vok-tab-on a") || list.querySelector("a");
      if (first) showTab(first);
    });
    var focus = document.querySelector("[data-focus]");
    if (focus) focus.focus();
    showAlert(document.getElementById("vok-alert"));
  });
})();
