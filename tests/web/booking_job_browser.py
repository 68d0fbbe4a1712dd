#!/usr/bin/python3
"""A booking clerk books a job in headless Chromium, as a person does: log in with the
demonstration company's booking login, open the job list, press New Job (and Cancel it
once, back to the list), fill the form with its date from the calendar, its suburbs and
both sides from the look-up lists (each choice goes on to the next field) and its delivery
side from a common address code typed in, add an extra leg
and a container (a type of the company's list, its arrival day from the calendar) in
their dialogs, save, and read the confirmation. The figures the page shows are written to
confirmation.txt in the screenshot folder for the test to compare with the stored row;
the job opened again from the list shows them under "Job N booked", and its Close leads
back to the list.

With a sixth argument (a file), the file is uploaded with the booking, and the job
opened again from the list shows it in its document list, whose link gives it back.
The form, the confirmation and the opened job are also taken at a phone's width (390 px).

Usage: booking_job_browser.py PORT SCREENSHOT_FOLDER COMPANY LOGIN PASSWORD [UPLOAD]
"""
import datetime
import os
import sys
import time

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support import expected_conditions as EC
from selenium.webdriver.support.ui import Select

from browser_session import base, body_has, click, driver, gone, log_in, report_break, shot, type_into, value_of, wait

FORM_DIALOG = "dialog.vok-popup[data-kind='form'][open]"
LOOKUP_DIALOG = "dialog.vok-popup[data-kind='lookup'][open]"

company, login, password = sys.argv[3], sys.argv[4], sys.argv[5]
upload = sys.argv[6] if len(sys.argv) > 6 else ""


def at_phone_width(name):
    # The same page as a phone shows it, then back to the desktop's width.
    driver.set_window_size(390, 844)
    time.sleep(0.3)
    shot(name)
    driver.set_window_size(1280, 900)


def enter(name, text):
    # Each change is checked by the server at once and its field drawn again: type into
    # the field as it stands after that, until it holds what was typed.
    for _ in range(40):
        try:
            field = driver.find_element(By.NAME, name)
            if field.get_attribute("value") == text:
                return
            driver.execute_script("arguments[0].scrollIntoView({block: 'center'});", field)
            # Replaced in one go, so the change the server checks is the typed value's alone.
            field.send_keys(Keys.CONTROL, "a")
            field.send_keys(text)
        except Exception:
            pass
        time.sleep(0.25)
    raise AssertionError(f"{name} does not hold {text}")


def holds(name, text):
    def check(d):
        try:
            return d.find_element(By.NAME, name).get_attribute("value") == text
        except Exception:  # drawn again meanwhile
            return False
    return check


def choose_day(entry_id, day):
    # A day chosen in the calendar beside the entry (what the browser's date picker
    # hands the page), which writes it into the entry as dd/mm/yyyy.
    # The server checks the day and draws the entry again: that answer is waited for, so
    # a second choice is not overtaken by the answer to the first.
    picker = wait.until(EC.visibility_of_element_located((By.ID, entry_id + "_calendar")))
    driver.execute_script(
        "document.getElementById(arguments[2]).vokBeforeChoice = true;"
        "arguments[0].value = arguments[1];"
        "arguments[0].dispatchEvent(new Event('change', {bubbles: true}));", picker, day.isoformat(), entry_id)
    shown = day.strftime("%d/%m/%Y")
    wait.until(lambda d: d.execute_script(
        "var e = document.getElementById(arguments[0]);"
        "return !!e && !e.vokBeforeChoice && e.value === arguments[1];", entry_id, shown))


def choose_in_lookup(field_id, row_text):
    # The look-up list in its dialog; the row chosen comes back into the form, which the
    # page draws again.
    page = driver.find_element(By.TAG_NAME, "html")
    click(By.ID, field_id + "_lookup")
    wait.until(EC.visibility_of_element_located((By.CSS_SELECTOR, LOOKUP_DIALOG)))
    click(By.XPATH, "//dialog[@data-kind='lookup']//tr[contains(normalize-space(.), '" + row_text +
          "')]//button[@name='_lookupvalue']")
    wait.until(gone(page))
    wait.until(lambda d: d.execute_script("return document.readyState") == "complete")
    wait.until(EC.presence_of_element_located((By.NAME, "INV:FR_DET1")))


def focused_on(name):
    # The field the page went on to ("" when the focus is on no field).
    def check(d):
        active = d.switch_to.active_element
        return (active.get_attribute("name") or "") == name
    return check


def code_spent(name, code):
    # The code input stands empty with the code used as its placeholder and beside it.
    field = driver.find_element(By.NAME, name)
    assert field.get_attribute("value") == "", (name, field.get_attribute("value"))
    assert field.get_attribute("placeholder") == code, (name, field.get_attribute("placeholder"))
    comment = driver.find_element(By.ID, "updateinv_" + name.lower() + "_comment_div").text
    assert comment == code, (name, comment)


def on_job_list():
    wait.until(lambda d: d.current_url.split("?")[0].endswith("/BrowseINV"))
    wait.until(body_has("Jobs from"))
    assert "Record not found" not in driver.find_element(By.TAG_NAME, "body").text


def in_dialog(button_list, fill):
    click(By.CSS_SELECTOR, "#" + button_list + "_update_b button[data-record='Insert_btn']")
    wait.until(EC.visibility_of_element_located((By.CSS_SELECTOR, FORM_DIALOG)))
    fill()
    click(By.CSS_SELECTOR, FORM_DIALOG + " button[name='save_btn']")
    wait.until(EC.invisibility_of_element_located((By.CSS_SELECTOR, FORM_DIALOG)))


try:
    driver.set_window_size(1280, 900)
    log_in("LoginForm", company, login, password, "Job Enquiry")

    # A new booking cancelled leads back to the job list.
    driver.get(base + "BrowseINV")
    click(By.NAME, "Insert_btn")
    wait.until(EC.presence_of_element_located((By.NAME, "INV:FR_DET1")))
    click(By.NAME, "cancel_btn")
    on_job_list()

    click(By.NAME, "Insert_btn")
    wait.until(EC.presence_of_element_located((By.NAME, "INV:FR_DET1")))
    # A field's message would stop the page in a modal alert: keep them instead, to look at.
    driver.execute_script("window.vokAlerts = []; window.alert = function (t) { window.vokAlerts.push(t); };")
    job = value_of("INV:JOB_NO")
    assert job.isdigit(), job
    for tab in ("General Job Details", "Total Quantities", "Extra Job Legs", "Containers", "Upload Documents",
                "Create a Quote"):
        assert body_has(tab)(driver), tab
    # The day from the calendar: tomorrow, then today again (the job list shows today's).
    today = datetime.date.today()
    choose_day("updateinv_inv__job_date", today + datetime.timedelta(days=1))
    choose_day("updateinv_inv__job_date", today)
    Select(driver.find_element(By.NAME, "INV:SERVICE")).select_by_value("STD")
    # Two changes of one field whose answers come back out of order: the older answer,
    # held back here, is not drawn over the newer one.
    driver.execute_script("""
        var real = window.fetch, held = false;
        window.vokHeldAnswered = false;
        window.fetch = function (url) {
          var asked = real.apply(this, arguments);
          if (held || String(url).indexOf('updateinv_inv__reference_value') < 0) return asked;
          held = true;
          return asked.then(function (r) {
            return new Promise(function (done) {
              setTimeout(function () { done(r); window.vokHeldAnswered = true; }, 1500);
            });
          });
        };
        window.vokRealFetch = real;
        var ref = document.getElementsByName('INV:REFERENCE')[0];
        ref.value = 'RACE-OLD';
        ref.dispatchEvent(new Event('change', {bubbles: true}));
        ref.value = 'RACE-NEW';
        ref.dispatchEvent(new Event('change', {bubbles: true}));""")
    wait.until(lambda d: d.execute_script("return window.vokHeldAnswered;"))
    time.sleep(0.3)
    driver.execute_script("window.fetch = window.vokRealFetch;")
    assert value_of("INV:REFERENCE") == "RACE-NEW", value_of("INV:REFERENCE")
    enter("INV:REFERENCE", "BROWSER-1")
    enter("INV:ITEMS", "3")
    enter("INV:WEIGHT", "12.5")
    # Suburbs chosen in their lists: the pickup suburb goes on to the delivery suburb, the
    # delivery suburb to no field.
    choose_in_lookup("updateinv_inv__fr_loc", "PARRAMATTA")
    assert value_of("INV:FR_LOC") == "PARRAMATTA", value_of("INV:FR_LOC")
    wait.until(focused_on("INV:TO_LOC"))
    choose_in_lookup("updateinv_inv__to_loc", "MASCOT")
    assert value_of("INV:TO_LOC") == "MASCOT", value_of("INV:TO_LOC")
    time.sleep(0.3)
    assert focused_on("")(driver), driver.switch_to.active_element.get_attribute("name")
    # Common addresses chosen in their list fill their side as a typed code does: the
    # pickup goes on to the delivery code, the delivery (on a phone) to the next row.
    choose_in_lookup("updateinv_pu_addr_code", "Harbour Legal")
    for name, shown in (("INV:FR_DET1", "Harbour Legal Partners"), ("INV:FR_DET2", "Level 12, 20 Martin Place"),
                        ("INV:FR_LOC", "SYDNEY"), ("INV:TO_LOC", "MASCOT")):
        assert value_of(name) == shown, (name, value_of(name))
    code_spent("PU_ADDR_CODE", "DOCK")
    wait.until(focused_on("DEL_ADDR_CODE"))
    driver.set_window_size(390, 844)
    choose_in_lookup("updateinv_del_addr_code", "Parramatta Print")
    for name, shown in (("INV:TO_DET1", "Parramatta Print & Signs"), ("INV:TO_DET2", "45 Church Street"),
                        ("INV:TO_LOC", "PARRAMATTA"), ("INV:FR_DET1", "Harbour Legal Partners")):
        assert value_of(name) == shown, (name, value_of(name))
    code_spent("DEL_ADDR_CODE", "PRINT")
    wait.until(focused_on("INV:FR_DET1"))
    shot("booking-job-address-chosen-phone")
    driver.set_window_size(1280, 900)
    # The page was drawn again by each choice: its messages are kept again.
    driver.execute_script("window.vokAlerts = []; window.alert = function (t) { window.vokAlerts.push(t); };")
    enter("INV:FR_DET1", "Parramatta Print & Signs")
    enter("INV:FR_LOC", "parramatta")
    # The delivery side from the account's common address, filled as soon as its code
    # is typed and left.
    code = wait.until(EC.element_to_be_clickable((By.NAME, "DEL_ADDR_CODE")))
    driver.execute_script("arguments[0].scrollIntoView({block: 'center'});", code)
    code.send_keys("dock")
    code.send_keys(Keys.TAB)
    wait.until(holds("INV:TO_DET1", "Harbour Legal Partners"))
    for name, shown in (("INV:TO_DET2", "Level 12, 20 Martin Place"), ("INV:TO_LOC", "SYDNEY"),
                        ("DEL_ADDR_CODE", "")):
        assert value_of(name) == shown, (name, value_of(name))
    # The code input stands empty with the code used as its placeholder, the code shows
    # beside it, and the focus has gone on to the next row's first field.
    code = driver.find_element(By.NAME, "DEL_ADDR_CODE")
    assert code.get_attribute("placeholder") == "DOCK", code.get_attribute("placeholder")
    comment = driver.find_element(By.ID, "updateinv_del_addr_code_comment_div").text
    assert comment == "DOCK", comment
    wait.until(lambda d: d.switch_to.active_element.get_attribute("name") == "INV:FR_DET1")
    enter("INV:DRIVER_INSTR", "Deliver to the loading dock")

    def leg():
        enter("FOJ:TO_DET1", "Chatswood Print Shop")
        enter("FOJ:TO_LOC", "CHATSWOOD")

    in_dialog("BrowseINV_FOJ", leg)
    wait.until(lambda d: "Chatswood Print Shop" in d.find_element(By.ID, "browseinv_foj_div").text)

    def container():
        types = [o.text for o in Select(driver.find_element(By.NAME, "CONT:CONTAINER_TYPE")).options]
        assert "40ft High Cube" in types, types
        enter("CONT:CONTAINER_NO", "MSCU7654321")
        Select(driver.find_element(By.NAME, "CONT:CONTAINER_TYPE")).select_by_visible_text("40ft High Cube")
        choose_day("updateinv_cont_cont__eta_date", today + datetime.timedelta(days=3))
        shot("booking-container-dialog")

    in_dialog("BrowseINV_CONT", container)
    wait.until(lambda d: "MSCU7654321" in d.find_element(By.ID, "browseinv_cont_div").text)
    if upload:
        driver.find_element(By.NAME, "FILE_NAME").send_keys(upload)
    shot("booking-job-form")
    # On a phone each address is one block under its heading: every pickup field stands
    # above the delivery heading, every delivery field below it.
    driver.set_window_size(390, 844)
    time.sleep(0.3)
    top = "return arguments[0].getBoundingClientRect().top + window.scrollY;"
    delivery = driver.execute_script(top, driver.find_element(By.CSS_SELECTOR, "th.vok-col2"))
    for name in ("INV:FR_DET1", "INV:FR_DET2", "INV:FR_DET4", "INV:FR_LOC"):
        assert driver.execute_script(top, driver.find_element(By.NAME, name)) < delivery, name
    for name in ("INV:TO_DET1", "INV:TO_DET2", "INV:TO_LOC"):
        assert driver.execute_script(top, driver.find_element(By.NAME, name)) > delivery, name
    at_phone_width("booking-job-form-phone")
    alerts = driver.execute_script("return window.vokAlerts;")
    assert alerts == [], alerts
    click(By.NAME, "save_btn")
    wait.until(body_has("Job Confirmation"))
    wait.until(EC.presence_of_element_located((By.NAME, "l:InvoiceTotal")))
    shot("booking-job-confirmation")
    at_phone_width("booking-job-confirmation-phone")
    figures = [value_of(name) for name in
               ("INV:JOB_NO", "l:InvoiceCharge", "l:FuelSurcharge", "l:InvoiceGST", "l:InvoiceTotal")]
    with open(os.path.join(sys.argv[2], "confirmation.txt"), "w") as out:
        out.write("|".join(figures))
    assert figures[0] == job, (figures, job)
    click(By.NAME, "close_btn")
    on_job_list()
    wait.until(body_has("BROWSER-1"))
    # The job opened again: booked, with the confirmation's figures; Close is the list.
    driver.find_element(By.CSS_SELECTOR, "a[href='UpdateINV?View_btn=View&INV%3AJOB_NO=" + job + "']").click()
    wait.until(body_has("Job " + job + " booked"))
    shown = [driver.find_element(By.ID, "bookedjob_" + f).text for f in ("charge", "fuel", "gst", "total")]
    assert shown == figures[1:], (shown, figures)
    if upload:
        stored = job + "_" + os.path.basename(upload)
        link = wait.until(EC.presence_of_element_located((By.LINK_TEXT, stored)))
        sent = driver.execute_script(
            "return fetch(arguments[0], {credentials: 'same-origin'}).then(r => r.text());",
            link.get_attribute("href"))
        with open(upload) as f:
            assert sent == f.read(), sent
    shot("booking-job-view")
    at_phone_width("booking-job-view-phone")
    click(By.NAME, "close_btn")
    on_job_list()
    print("booking job road passed")
except Exception:
    report_break()
    raise
finally:
    driver.quit()
