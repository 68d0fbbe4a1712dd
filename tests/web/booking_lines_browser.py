#!/usr/bin/python3
"""A booking clerk adds an extra leg and a container to a job open in the booking form,
in headless Chromium: both lists stand inside the form's tabs; Insert opens each record
form in a dialog over the page, the suburb is chosen in the look-up stacked over it, Save
closes the dialog and the row appears in its list without the page being left. Then the
container is changed from its list on a page of its own, asked for the same form.

Usage: booking_lines_browser.py PORT SCREENSHOT_FOLDER
"""
from selenium.common.exceptions import NoSuchElementException, StaleElementReferenceException
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support import expected_conditions as EC
from selenium.webdriver.support.ui import Select

from browser_session import (base, body_has, click, driver, log_in, mark_page, report_break, same_page, shot, type_into,
                             value_of, wait)

LOOKUP_DIALOG = "dialog.vok-popup[data-kind='lookup'][open]"
FORM_DIALOG = "dialog.vok-popup[data-kind='form'][open]"


def dialog(selector):
    return wait.until(EC.visibility_of_element_located((By.CSS_SELECTOR, selector)))


def closed(selector):
    wait.until(EC.invisibility_of_element_located((By.CSS_SELECTOR, selector)))


def field_holds(name, value):
    def check(_):
        try:
            return value_of(name) == value
        except (StaleElementReferenceException, NoSuchElementException):
            return False
    return check


def enter(name, text):
    # Typed as a person does (what was there selected and replaced): clearing the field
    # first would send its change to the server and redraw it while the keys arrive.
    field = wait.until(EC.element_to_be_clickable((By.NAME, name)))
    field.click()
    field.send_keys(Keys.CONTROL, "a")
    field.send_keys(text)


def list_has(division, text):
    def check(d):
        try:
            return text in d.find_element(By.ID, division).text
        except (StaleElementReferenceException, NoSuchElementException):
            return False
    return check


try:
    driver.set_window_size(1280, 800)
    log_in("LoginForm", "HCC", "clerk", "Clerk-pass-1", "Cleo Clerk from Harbour Traders")
    driver.get(base + "UpdateINV?Change_btn=Change&INV%3AJOB_NO=700")
    wait.until(field_holds("INV:REFERENCE", "LINES JOB"))
    wait.until(list_has("browseinv_foj_div", "No Records found"))
    booking_form = driver.find_element(By.NAME, "FormState").get_attribute("value")
    mark_page()

    # An extra leg: Insert in the legs list opens the leg form in a dialog.
    click(By.CSS_SELECTOR, "#BrowseINV_FOJ_update_b button[data-record='Insert_btn']")
    form = dialog(FORM_DIALOG)
    assert "Update Extra Job Legs" in form.text, form.text
    assert value_of("FOJ:JOB_NO") == "700", value_of("FOJ:JOB_NO")
    enter("FOJ:TO_DET1", "Harbour Depot")
    enter("FOJ:TO_DET2", "1 Quay St")
    click(By.ID, "updateinv_foj_foj__to_loc_lookup")
    places = dialog(LOOKUP_DIALOG)
    assert "Select Location" in places.text, places.text
    click(By.XPATH, "//dialog[@data-kind='lookup']//tr[contains(normalize-space(.), 'SOUTH BANK')]"
                    "//button[@name='_lookupvalue']")
    closed(LOOKUP_DIALOG)
    wait.until(field_holds("FOJ:TO_LOC", "SOUTH BANK"))
    Select(driver.find_element(By.NAME, "FOJ:TO_ACTION")).select_by_value("P")
    shot("lines-leg-dialog")
    click(By.CSS_SELECTOR, FORM_DIALOG + " button[name='save_btn']")
    closed(FORM_DIALOG)
    wait.until(list_has("browseinv_foj_div", "Harbour Depot"))
    assert same_page(), "the page was left"

    # A container: Insert in the containers list.
    click(By.CSS_SELECTOR, "#BrowseINV_CONT_update_b button[data-record='Insert_btn']")
    form = dialog(FORM_DIALOG)
    assert "Update Container" in form.text, form.text
    enter("CONT:CONTAINER_NO", "MSCU7654321")
    Select(driver.find_element(By.NAME, "CONT:CONTAINER_TYPE")).select_by_visible_text("FLAT RACK")
    Select(driver.find_element(By.NAME, "CONT:IMP_EXP")).select_by_value("EXP")
    enter("CONT:VESSEL_NAME", "Coral Trader")
    shot("lines-container-dialog")
    click(By.CSS_SELECTOR, FORM_DIALOG + " button[name='save_btn']")
    closed(FORM_DIALOG)
    wait.until(list_has("browseinv_cont_div", "MSCU7654321"))
    assert same_page(), "the page was left"

    # A second leg, chosen in the list and deleted after the question.
    click(By.CSS_SELECTOR, "#BrowseINV_FOJ_update_b button[data-record='Insert_btn']")
    dialog(FORM_DIALOG)
    wait.until(field_holds("FOJ:POSITION", "4"))
    enter("FOJ:TO_DET1", "Second Stop")
    enter("FOJ:TO_LOC", "NORTH SIDE")
    click(By.CSS_SELECTOR, FORM_DIALOG + " button[name='save_btn']")
    closed(FORM_DIALOG)
    wait.until(list_has("browseinv_foj_div", "Second Stop"))
    click(By.XPATH, "//div[@id='browseinv_foj_div']//tr[contains(normalize-space(.), 'Second Stop')]/td[1]")
    driver.execute_script("window.confirm = function() { return true; };")
    click(By.CSS_SELECTOR, "#BrowseINV_FOJ_update_b button[data-record='Delete_btn']")
    wait.until(lambda d: not list_has("browseinv_foj_div", "Second Stop")(d))
    assert list_has("browseinv_foj_div", "Harbour Depot")(driver), "the other leg went too"
    assert same_page(), "the page was left"

    # A header sorts the embedded list in place.
    click(By.XPATH, "//div[@id='browseinv_foj_div']//th/a[contains(., 'Company Name')]")
    wait.until(list_has("browseinv_foj_div", "Company Name \u25b2"))
    assert same_page(), "the page was left"
    shot("lines-embedded")

    # The container changed from its own list page: the row's cells follow.
    driver.get(base + "BrowseINV_CONT?LinesOfForm=" + booking_form)
    wait.until(list_has("browseinv_cont_div", "MSCU7654321"))
    click(By.XPATH, "//tr[contains(normalize-space(.), 'MSCU7654321')]/td[1]")
    click(By.CSS_SELECTOR, "#BrowseINV_CONT_update_b button[name='Change_btn']")
    dialog(FORM_DIALOG)
    enter("CONT:VESSEL_NAME", "Coral Queen")
    click(By.CSS_SELECTOR, FORM_DIALOG + " button[name='save_btn']")
    closed(FORM_DIALOG)
    wait.until(list_has("browseinv_cont_div", "Coral Queen"))
    shot("lines-container-list")
    print("booking lines road passed")
except Exception:
    report_break()
    raise
finally:
    driver.quit()
