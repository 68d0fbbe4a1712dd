#!/usr/bin/python3
"""A booking clerk books a job in headless Chromium, as a person does: log in with the
demonstration company's booking login, open the job list, press New Job, fill the form,
save, and read the confirmation. The figures the page shows are written to
confirmation.txt in the screenshot folder for the test to compare with the stored row.

With a sixth argument (a file), the file is uploaded with the booking, and the job
opened again from the list shows it in its document list, whose link gives it back.
The form and the opened job are also taken at a phone's width (390 px).

Usage: booking_job_browser.py PORT SCREENSHOT_FOLDER COMPANY LOGIN PASSWORD [UPLOAD]
"""
import os
import sys
import time

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support import expected_conditions as EC
from selenium.webdriver.support.ui import Select

from browser_session import base, body_has, click, driver, shot, type_into, value_of, wait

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


try:
    driver.set_window_size(1280, 900)
    driver.get(base + "LoginForm")
    type_into("LOGIN_COY", company)
    type_into("LOGIN_ID", login)
    type_into("LOGIN_PASSWORD", password)
    click(By.NAME, "save_btn")
    wait.until(body_has("Job Enquiry"))

    driver.get(base + "BrowseINV")
    click(By.NAME, "Insert_btn")
    wait.until(EC.presence_of_element_located((By.NAME, "INV:FR_DET1")))
    # A field's message would stop the page in a modal alert: keep them instead, to look at.
    driver.execute_script("window.vokAlerts = []; window.alert = function (t) { window.vokAlerts.push(t); };")
    job = value_of("INV:JOB_NO")
    assert job.isdigit(), job
    for tab in ("General Job Details", "Total Quantities", "Extra Job Legs", "Containers", "Create a Quote"):
        assert body_has(tab)(driver), tab
    Select(driver.find_element(By.NAME, "INV:SERVICE")).select_by_value("STD")
    enter("INV:REFERENCE", "BROWSER-1")
    enter("INV:ITEMS", "3")
    enter("INV:WEIGHT", "12.5")
    enter("INV:FR_DET1", "Parramatta Print & Signs")
    enter("INV:FR_LOC", "parramatta")
    enter("INV:TO_DET1", "Harbour Legal Partners")
    enter("INV:TO_LOC", "SYDNEY")
    enter("INV:DRIVER_INSTR", "Deliver to the loading dock")
    if upload:
        driver.find_element(By.NAME, "FILE_NAME").send_keys(upload)
    shot("booking-job-form")
    at_phone_width("booking-job-form-phone")
    alerts = driver.execute_script("return window.vokAlerts;")
    assert alerts == [], alerts
    click(By.NAME, "save_btn")
    wait.until(body_has("Job Confirmation"))
    wait.until(EC.presence_of_element_located((By.NAME, "l:InvoiceTotal")))
    shot("booking-job-confirmation")
    figures = [value_of(name) for name in
               ("INV:JOB_NO", "l:InvoiceCharge", "l:FuelSurcharge", "l:InvoiceGST", "l:InvoiceTotal")]
    with open(os.path.join(sys.argv[2], "confirmation.txt"), "w") as out:
        out.write("|".join(figures))
    assert figures[0] == job, (figures, job)
    click(By.NAME, "close_btn")
    wait.until(body_has("BROWSER-1"))
    if upload:
        driver.find_element(By.CSS_SELECTOR, "a[href='UpdateINV?View_btn=View&INV%3AJOB_NO=" + job + "']").click()
        stored = job + "_" + os.path.basename(upload)
        link = wait.until(EC.presence_of_element_located((By.LINK_TEXT, stored)))
        shot("booking-job-view")
        at_phone_width("booking-job-view-phone")
        sent = driver.execute_script(
            "return fetch(arguments[0], {credentials: 'same-origin'}).then(r => r.text());",
            link.get_attribute("href"))
        with open(upload) as f:
            assert sent == f.read(), sent
    print("booking job road passed")
finally:
    driver.quit()
