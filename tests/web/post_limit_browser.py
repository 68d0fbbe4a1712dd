#!/usr/bin/python3
"""A client sends the job form in headless Chromium, at a phone's width (390 px) and a
desktop's (1280 px), in a dialog over the job list and as a page of its own. In the
dialog a number of 10 000 characters (pasted) is a post the site takes: the form comes back with
the field's message and everything as typed. A post larger than the site takes (an instruction text pasted
past the limit) is answered with the site's message, never the browser's own error page:
in the dialog, and as a page too (where the page script does not send it), the form
stays as typed with the message over it. Nothing is booked (the caller counts the jobs).

Usage: post_limit_browser.py PORT SCREENSHOT_FOLDER LIMIT_BYTES
"""
import sys

from selenium.webdriver.common.by import By
from selenium.webdriver.support import expected_conditions as EC

from browser_session import (base, body_has, click, driver, log_in, mark_page, report_break, same_page,
                             shot, type_into, value_of, wait)

limit = int(sys.argv[3])
FORM_DIALOG = "dialog.vok-popup[data-kind='form'][open]"
TOLD = "nothing of it was saved"
ITEMS_TOLD = "Total Items must be a whole number from 0 to 32767."
LONG_NUMBER = "7" * 10000


def paste(name, text):
    """A long text put into the field at once, as a paste puts it (typed key by key, 10 000
    characters take minutes); the field's check comes when it is left, as after typing."""
    field = wait.until(EC.element_to_be_clickable((By.NAME, name)))
    driver.execute_script("arguments[0].scrollIntoView({block: 'center'}); arguments[0].focus(); "
                          "arguments[0].select();", field)
    driver.execute_cdp_cmd("Input.insertText", {"text": text})


def paste_past_limit(name):
    # More than the site takes; nothing asks the field's check before the Save.
    field = driver.find_element(By.NAME, name)
    driver.execute_script("arguments[0].value = 'x'.repeat(arguments[1]);", field, limit)


def text_length(name):
    return driver.execute_script("return document.getElementsByName(arguments[0])[0].value.length;", name)


def in_dialog(size):
    click(By.LINK_TEXT, "Job Enquiry")
    click(By.NAME, "save_btn")
    wait.until(body_has("Jobs from"))
    mark_page()
    click(By.NAME, "Insert_btn")
    wait.until(EC.visibility_of_element_located((By.CSS_SELECTOR, FORM_DIALOG)))
    type_into("INV:REFERENCE", f"DIALOG-{size}")
    paste("INV:ITEMS", LONG_NUMBER)
    assert value_of("INV:ITEMS") == LONG_NUMBER, len(value_of("INV:ITEMS"))
    click(By.CSS_SELECTOR, FORM_DIALOG + " button[name='save_btn']")
    wait.until(lambda d: ITEMS_TOLD in d.find_element(By.CSS_SELECTOR, FORM_DIALOG).text)
    assert value_of("INV:ITEMS") == LONG_NUMBER, len(value_of("INV:ITEMS"))
    assert value_of("INV:REFERENCE") == f"DIALOG-{size}"
    type_into("INV:ITEMS", "2")
    paste_past_limit("INV:DRIVER_INSTR")
    click(By.CSS_SELECTOR, FORM_DIALOG + " button[name='save_btn']")
    wait.until(lambda d: TOLD in d.find_element(By.CSS_SELECTOR, FORM_DIALOG + " .vok-message").text)
    assert same_page(), "the list's page stays"
    assert value_of("INV:REFERENCE") == f"DIALOG-{size}", "the form stays as typed"
    assert value_of("INV:ITEMS") == "2"
    assert text_length("INV:DRIVER_INSTR") == limit
    shot(f"post-limit-dialog-{size}")
    click(By.CSS_SELECTOR, FORM_DIALOG + " button[name='cancel_btn']")
    wait.until(EC.invisibility_of_element_located((By.CSS_SELECTOR, FORM_DIALOG)))


def as_page(size):
    driver.get(base + "UpdateINV?Insert_btn=Insert")
    type_into("INV:REFERENCE", f"PAGE-{size}")
    paste_past_limit("INV:DRIVER_INSTR")
    mark_page()
    click(By.NAME, "save_btn")
    wait.until(body_has(TOLD))
    page = driver.find_element(By.TAG_NAME, "body").text
    assert "HTTP ERROR" not in page, page
    assert same_page(), "the form's page stays"
    assert value_of("INV:REFERENCE") == f"PAGE-{size}", "the form stays as typed"
    assert text_length("INV:DRIVER_INSTR") == limit
    shot(f"post-limit-page-{size}")


try:
    log_in("LoginForm", "ACME", "ann", "Secret-1", " : Account ")
    for size, (width, height) in (("phone", (390, 844)), ("desktop", (1280, 900))):
        driver.set_window_size(width, height)
        in_dialog(size)
        as_page(size)
    print("post limit passed")
except Exception:
    report_break()
    raise
finally:
    driver.quit()
