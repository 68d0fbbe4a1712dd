#!/usr/bin/python3
"""The client's main road in headless Chromium, as a person takes it: log in, put two
addresses in the address book (the suburb from its look-up list, after which the company
name is typed next), book a job with the
service from its look-up list and both addresses from the address book, see its price,
find it with the job enquiry in the job list, view it, record its delivery through the
form opened in a dialog over the list and see the list's row change, log out. The
addresses are added through the address form in a dialog over the address book. At a phone's width and
at a desktop's, with screenshots of the booking form.

Usage: job_booking_browser.py PORT SCREENSHOT_FOLDER EXPECTED_CHARGE EXPECTED_TOTAL
"""
import sys

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select
from selenium.webdriver.support import expected_conditions as EC

from browser_session import base, body_has, click, driver, log_in, mark_page, same_page, shot, type_into, value_of, wait

charge = sys.argv[3]
total = sys.argv[4]


def choose_row(containing):
    # The look-up list's Select button on the row that shows the text.
    click(By.XPATH, f"//tr[contains(normalize-space(.), '{containing}')]//button[@name='_lookupvalue']")


FORM_DIALOG = "dialog.vok-popup[data-kind='form'][open]"
LOOKUP_DIALOG = "dialog.vok-popup[data-kind='lookup'][open]"


def dialog(selector):
    return wait.until(EC.visibility_of_element_located((By.CSS_SELECTOR, selector)))


def no_dialog(selector):
    wait.until(EC.invisibility_of_element_located((By.CSS_SELECTOR, selector)))


def add_address(code, suburb, company, line, screenshot=None):
    click(By.LINK_TEXT, "Common Addresses")
    wait.until(body_has("Pickup/Delivery Addresses"))
    mark_page()
    # The form opens in a dialog over the list; its suburb look-up in a second one over it.
    click(By.NAME, "Insert_btn")
    form = dialog(FORM_DIALOG)
    assert form.find_element(By.CLASS_NAME, "vok-popup-title").text == "Update Address", form.text
    type_into("PUD:CODE", code)
    click(By.ID, "updatepudeladdr_pud__loc_lookup")
    assert "Select Pickup Suburb/Town" in dialog(LOOKUP_DIALOG).text
    choose_row(suburb)
    no_dialog(LOOKUP_DIALOG)
    wait.until(lambda d: value_of("PUD:LOC") == suburb)
    assert value_of("PUD:CODE") == code, "what was typed is kept through the look-up"
    # The town chosen, the company name is typed next; the town's name stands beside it.
    wait.until(lambda d: (d.switch_to.active_element.get_attribute("name") or "") == "PUD:DET1")
    assert driver.find_element(By.ID, "updatepudeladdr_pud__loc_comment_div").text == suburb
    type_into("PUD:DET1", company)
    type_into("PUD:DET2", line)
    if screenshot:
        shot(screenshot)
    click(By.CSS_SELECTOR, FORM_DIALOG + " button[name='save_btn']")
    no_dialog(FORM_DIALOG)
    wait.until(body_has(company.upper()))
    assert same_page(), "the list is refreshed in place, not loaded again"


try:
    for size, (width, height) in (("phone", (390, 844)), ("desktop", (1280, 800))):
        driver.delete_all_cookies()
        driver.set_window_size(width, height)
        log_in("LoginForm", "ACME", "ann", "Secret-1", "Ann from Acme Ltd : Account B10")

        pickup, delivery = f"P{size[0].upper()}", f"D{size[0].upper()}"
        add_address(pickup, "NORTH SIDE", f"Acme {size} depot", "1 High St", f"address-popup-{size}")
        add_address(delivery, "SOUTH BANK", f"Beta {size} store", "9 Low Rd")

        click(By.LINK_TEXT, "Job Booking")
        wait.until(body_has("Job Booking"))
        assert value_of("INV:ITEMS") == "1", "a new job starts with one item"
        type_into("INV:REFERENCE", f"WEB-{size}")
        # The look-up list opens in a dialog over the form.
        click(By.ID, "updateinv_inv__service_lookup")
        popup = dialog(LOOKUP_DIALOG)
        assert "Select Service Code" in popup.text, popup.text
        assert "HIDDEN" not in popup.text
        shot(f"lookup-popup-{size}")
        click(By.CSS_SELECTOR, LOOKUP_DIALOG + " [data-close-popup]")
        no_dialog(LOOKUP_DIALOG)
        assert value_of("INV:REFERENCE") == f"WEB-{size}", "closing the dialog leaves the form as it was"
        click(By.ID, "updateinv_inv__service_lookup")
        dialog(LOOKUP_DIALOG)
        choose_row("STD")
        wait.until(lambda d: value_of("INV:SERVICE") == "STD")
        click(By.ID, "updateinv_inv__fr_det1_lookup")
        wait.until(body_has("Pickup/Delivery Addresses"))
        choose_row(pickup)
        wait.until(lambda d: value_of("INV:FR_LOC") == "NORTH SIDE")
        click(By.ID, "updateinv_inv__to_det1_lookup")
        wait.until(body_has("Pickup/Delivery Addresses"))
        choose_row(delivery)
        wait.until(lambda d: value_of("INV:TO_LOC") == "SOUTH BANK")
        assert value_of("INV:REFERENCE") == f"WEB-{size}", "the reference typed before the look-ups stays"
        type_into("INV:WEIGHT", "23")
        # No job type is taken for granted: the list starts on no choice.
        assert value_of("INV:JOB_TYPE") == "", value_of("INV:JOB_TYPE")
        Select(driver.find_element(By.NAME, "INV:JOB_TYPE")).select_by_value("LTL")
        wait.until(lambda d: value_of("INV:JOB_TYPE") == "LTL")
        shot(f"booking-{size}")
        click(By.NAME, "save_btn")
        wait.until(lambda d: d.find_elements(By.NAME, "close_btn"))
        assert value_of("INV:INV_CHG") == charge, value_of("INV:INV_CHG")
        job = value_of("INV:JOB_NO")
        assert value_of("INV:FR_DET1") == f"ACME {size.upper()} DEPOT"
        # Word of the booking above the job, with its figures as stored (GST 10 %).
        booked = driver.find_element(By.ID, "bookedjob_div").text
        assert f"Job {job} booked" in booked, booked
        assert driver.find_element(By.ID, "bookedjob_charge").text == "$" + charge, booked
        assert driver.find_element(By.ID, "bookedjob_total").text == "$" + total, booked
        shot(f"booked-{size}")

        click(By.LINK_TEXT, "Job Enquiry")
        type_into("REFERENCE", f"WEB-{size}")
        click(By.NAME, "save_btn")
        wait.until(body_has("Jobs from"))
        rows = driver.find_elements(By.CSS_SELECTOR, "tr[data-nt-id]")
        assert [r.get_attribute("data-nt-id") for r in rows] == [job], [r.text for r in rows]
        assert charge in rows[0].text
        rows[0].click()
        shot(f"job-list-{size}")
        mark_page()
        click(By.NAME, "View_btn")
        dialog(FORM_DIALOG)
        wait.until(lambda d: d.find_elements(By.NAME, "close_btn"))
        assert value_of("INV:JOB_NO") == job
        assert value_of("INV:REFERENCE") == f"WEB-{size}"
        click(By.NAME, "close_btn")
        no_dialog(FORM_DIALOG)

        # The job opened for change in a dialog over the list: its proof of delivery
        # saved through the dialog, which goes on to show the job; the row's POD name
        # changes in the list behind without the page being loaded again.
        # (A phone leaves the POD name's column out: the cell is read as the page holds it.)
        pod_cell = f"browseinv_inv__pod_name_{job}_div"
        held = lambda d: d.find_element(By.ID, pod_cell).get_attribute("textContent").strip()
        assert held(driver) == ""
        click(By.NAME, "Change_btn")
        dialog(FORM_DIALOG)
        type_into("INV:POD_NAME", f"Mary {size}")
        shot(f"change-popup-{size}")
        click(By.CSS_SELECTOR, FORM_DIALOG + " button[name='save_btn']")
        wait.until(lambda d: d.find_elements(By.CSS_SELECTOR, FORM_DIALOG + " button[name='close_btn']"))
        wait.until(lambda d: held(d) == f"Mary {size}")
        assert value_of("INV:POD_NAME") == f"Mary {size}", "the dialog shows the saved job"
        assert same_page(), "the row is refreshed in place"
        shot(f"changed-row-{size}")
        click(By.CSS_SELECTOR, FORM_DIALOG + " button[name='close_btn']")
        no_dialog(FORM_DIALOG)
        assert f"Mary {size}" in driver.find_element(By.CSS_SELECTOR, f"tr[data-nt-id='{job}']").get_attribute(
            "textContent")

        click(By.NAME, "Logout_btn")
        wait.until(EC.alert_is_present()).accept()
        wait.until(EC.presence_of_element_located((By.LINK_TEXT, "Login")))
    print("job booking browser run passed")
finally:
    driver.quit()
