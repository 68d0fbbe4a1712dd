#!/usr/bin/python3
"""A booking clerk types the quantities of a new booking in headless Chromium, at a
phone's width (390 px) and a desktop's (1280 px): Total Items, Total Weight and Total
Cubic Metres are the browser's number entries with their bounds, and a value out of
range (or a part of an item) is told beside its field and above the form as soon as it is
typed and left (the field's value event), before any Save; a value within range takes the
message away. The booking is cancelled at the end, so nothing is saved.

Usage: booking_quantities_browser.py PORT SCREENSHOT_FOLDER COMPANY LOGIN PASSWORD
"""
import sys

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support import expected_conditions as EC

from browser_session import base, click, driver, log_in, mark_page, report_break, same_page, shot, wait

company, login, password = sys.argv[3], sys.argv[4], sys.argv[5]

ITEMS_RANGE = "Total Items More than or equal to 1, Less than or equal to 9999"
ITEMS_WHOLE = "Total Items must be a whole number from 1 to 9999."
WEIGHT_RANGE = "Total Weight (in Kgs) More than or equal to 0.1"
CUBIC_RANGE = "Total Cubic Metres More than or equal to 0"


def comment_of(name):
    return driver.find_element(By.ID, "updateinv_" + name.lower().replace(":", "__") + "_comment_div").text


def message():
    boxes = driver.find_elements(By.CSS_SELECTOR, ".vok-message")
    return boxes[0].text if boxes else ""


def type_and_leave(name, text):
    # Typed as a person types it, then left with Tab: the change is the value event.
    field = wait.until(EC.element_to_be_clickable((By.NAME, name)))
    driver.execute_script("arguments[0].scrollIntoView({block: 'center'});", field)
    field.send_keys(Keys.CONTROL, "a")
    field.send_keys(Keys.DELETE)
    field.send_keys(text)
    field.send_keys(Keys.TAB)


def told(name, text):
    # The field's check answered: its message beside it and above the form.
    wait.until(lambda d: comment_of(name) == text and message() == text)


def cleared(name):
    wait.until(lambda d: comment_of(name) == "" and message() == "")


def entry(name):
    return driver.find_element(By.NAME, name)


try:
    log_in("LoginForm", company, login, password, "Job Enquiry")
    for size, (width, height) in (("phone", (390, 844)), ("desktop", (1280, 900))):
        driver.set_window_size(width, height)
        driver.get(base + "UpdateINV?Insert_btn=Insert")
        wait.until(EC.presence_of_element_located((By.NAME, "INV:ITEMS")))
        # A field's message would stop the page in a modal alert: keep them instead.
        driver.execute_script("window.vokAlerts = []; window.alert = function (t) { window.vokAlerts.push(t); };")
        mark_page()
        items, weight, cubic = entry("INV:ITEMS"), entry("INV:WEIGHT"), entry("INV:CUBIC")
        for e, lo, hi in ((items, "1", "9999"), (weight, "0", None), (cubic, "0", None)):
            assert e.get_attribute("type") == "number", (e.get_attribute("name"), e.get_attribute("type"))
            assert e.get_dom_attribute("min") == lo, (e.get_attribute("name"), e.get_dom_attribute("min"))
            assert e.get_dom_attribute("max") == hi, (e.get_attribute("name"), e.get_dom_attribute("max"))
        # Each entry fits the screen it is shown on.
        shown = driver.execute_script("return document.documentElement.clientWidth;")
        for e in (items, weight, cubic):
            right = driver.execute_script("return arguments[0].getBoundingClientRect().right;", e)
            assert right <= shown, (e.get_attribute("name"), right, shown)

        type_and_leave("INV:ITEMS", "0")
        told("INV:ITEMS", ITEMS_RANGE)
        shot(f"booking-quantities-items-{size}")
        type_and_leave("INV:ITEMS", "5")
        cleared("INV:ITEMS")
        type_and_leave("INV:ITEMS", "10000")
        told("INV:ITEMS", ITEMS_RANGE)
        type_and_leave("INV:ITEMS", "9999")
        cleared("INV:ITEMS")
        # A part of an item is told in the field's own range.
        type_and_leave("INV:ITEMS", "1.5")
        told("INV:ITEMS", ITEMS_WHOLE)
        type_and_leave("INV:ITEMS", "2")
        cleared("INV:ITEMS")
        type_and_leave("INV:WEIGHT", "-2")
        told("INV:WEIGHT", WEIGHT_RANGE)
        shot(f"booking-quantities-weight-{size}")
        type_and_leave("INV:WEIGHT", "0.1")
        cleared("INV:WEIGHT")
        # No cubic metres below nought; any others pass.
        type_and_leave("INV:CUBIC", "-1")
        told("INV:CUBIC", CUBIC_RANGE)
        shot(f"booking-quantities-cubic-{size}")
        type_and_leave("INV:CUBIC", "2.345")
        cleared("INV:CUBIC")
        assert same_page(), "every message came without a Save"
        alerts = driver.execute_script("return window.vokAlerts;")
        assert alerts == [], alerts
        click(By.NAME, "cancel_btn")
        wait.until(lambda d: d.current_url.split("?")[0].endswith("/BrowseINV"))
    print("booking quantities passed")
except Exception:
    report_break()
    raise
finally:
    driver.quit()
