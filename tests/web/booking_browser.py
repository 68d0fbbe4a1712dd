#!/usr/bin/python3
"""The booking clerk's main road in headless Chromium, as a person takes it: log in,
choose the second account, list its jobs in a date range, list its quotes, open the
location look-up from the address form and choose a place, open the address look-up and
choose an address, log out. At a phone's width and at a desktop's, with screenshots.

Usage: booking_browser.py PORT SCREENSHOT_FOLDER
"""
from selenium.common.exceptions import NoSuchElementException, StaleElementReferenceException
from selenium.webdriver.common.by import By
from selenium.webdriver.support import expected_conditions as EC
from selenium.webdriver.support.ui import Select

from browser_session import base, body_has, click, driver, log_in, shot, type_into, value_of, wait

LOOKUP_DIALOG = "dialog.vok-popup[data-kind='lookup'][open]"
FORM_DIALOG = "dialog.vok-popup[data-kind='form'][open]"


def dialog(selector):
    return wait.until(EC.visibility_of_element_located((By.CSS_SELECTOR, selector)))


def field_holds(name, value):
    # The form is drawn again when the look-up's choice comes back: ask until it is there.
    def check(_):
        try:
            return value_of(name) == value
        except (StaleElementReferenceException, NoSuchElementException):
            return False
    return check


def row_selected(containing):
    def check(d):
        try:
            row = d.find_element(By.XPATH, f"//tr[contains(normalize-space(.), '{containing}')]")
            return "nt-selected" in (row.get_attribute("class") or "")
        except (StaleElementReferenceException, NoSuchElementException):
            return False
    return check


def listed_rows():
    return [row.get_attribute("data-nt-id") for row in driver.find_elements(By.CSS_SELECTOR, "tr[data-nt-id]")]


try:
    for size, (width, height) in (("phone", (390, 844)), ("desktop", (1280, 800))):
        driver.delete_all_cookies()
        driver.set_window_size(width, height)
        log_in("LoginForm", "HCC", "clerk", "Clerk-pass-1", "Cleo Clerk from Harbour Traders : Account HT1")

        click(By.LINK_TEXT, "Select Account")
        Select(wait.until(EC.presence_of_element_located((By.NAME, "CURRENT_CLIENT_CODE")))).select_by_value("HT2")
        click(By.NAME, "save_btn")
        wait.until(body_has(": Account HT2"))

        click(By.LINK_TEXT, "Job Enquiry")
        type_into("FROM_DATE", "01/03/2024")
        type_into("TO_DATE", "31/03/2024")
        click(By.NAME, "save_btn")
        wait.until(body_has("Jobs from 01/03/2024 to 31/03/2024"))
        rows = listed_rows()
        assert rows == ["301", "302"], rows
        assert "QUOTE-304" not in driver.find_element(By.TAG_NAME, "body").text
        shot(f"booking-jobs-{size}")

        click(By.LINK_TEXT, "Quote Enquiry")
        wait.until(body_has("Quotes from the last 3 months"))
        rows = listed_rows()
        assert rows == ["305"], rows
        shot(f"booking-quotes-{size}")

        # The location look-up, from the address form of the address book.
        click(By.LINK_TEXT, "Common Addresses")
        wait.until(body_has("Pickup/Delivery Addresses"))
        click(By.NAME, "Insert_btn")
        dialog(FORM_DIALOG)
        click(By.ID, "updatepudeladdr_pud__loc_lookup")
        places = dialog(LOOKUP_DIALOG)
        assert "Select Location" in places.text, places.text
        shot(f"booking-location-lookup-{size}")
        click(By.XPATH, "//tr[contains(normalize-space(.), 'SOUTH BANK')]//button[@name='_lookupvalue']")
        wait.until(EC.invisibility_of_element_located((By.CSS_SELECTOR, LOOKUP_DIALOG)))
        wait.until(field_holds("PUD:LOC", "SOUTH BANK"))
        click(By.CSS_SELECTOR, FORM_DIALOG + " button[name='cancel_btn']")

        # The address look-up: the account's addresses and the general ones; a row chosen.
        driver.get(base + "SelectPUDELADDR")
        wait.until(body_has("Pickup/Delivery Addresses"))
        text = driver.find_element(By.TAG_NAME, "body").text
        assert "Second depot" in text and "General wharf" in text and "Other yard" not in text, text
        click(By.XPATH, "//tr[contains(normalize-space(.), 'General wharf')]/td[2]")
        wait.until(row_selected("General wharf"))
        shot(f"booking-address-lookup-{size}")
        driver.get(base + "SelectPUDELADDR")
        selected = driver.find_element(By.CSS_SELECTOR, "tr.nt-selected").text
        assert "General wharf" in selected, selected

        driver.execute_script("window.confirm = function() { return true; };")
        click(By.NAME, "Logout_btn")
        wait.until(body_has("Login"))
        driver.get(base + "BrowseINV")
        assert "Jobs from" not in driver.find_element(By.TAG_NAME, "body").text
    print("booking road passed")
finally:
    driver.quit()
