#!/usr/bin/python3
"""Two job forms of one login in two tabs of one browser, each with its pickup address
look-up open in a dialog (the second opened after the first): the row chosen in each tab
goes into that tab's own form, which keeps what was typed in it, and each job is booked
with its own address. Once with both tabs on the login's first account, once with the
second tab on another account chosen in it before its form was opened: then the first
tab's list, sorted after the second tab opened its own, still lists the first account's
addresses.

Usage: lookup_tabs_browser.py PORT SCREENSHOT_FOLDER SECOND_ACCOUNT SECOND_CODE SECOND_COMPANY
"""
import sys

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select
from selenium.webdriver.support import expected_conditions as EC

from browser_session import (base, body_has, click, driver, gone, log_in, report_break, shot, type_into, value_of,
                             wait)

second_account, second_code, second_company = sys.argv[3], sys.argv[4], sys.argv[5]

LOOKUP_DIALOG = "dialog.vok-popup[data-kind='lookup'][open]"


def open_lookup(reference):
    """A new job form, its reference typed, its pickup address look-up opened."""
    click(By.LINK_TEXT, "Job Booking")
    wait.until(body_has("Job Booking"))
    type_into("INV:REFERENCE", reference)
    click(By.ID, "updateinv_inv__fr_det1_lookup")
    return wait.until(EC.visibility_of_element_located((By.CSS_SELECTOR, LOOKUP_DIALOG)))


def choose(code, company, reference):
    click(By.XPATH, f"//dialog[@open]//tr[contains(normalize-space(.), '{code}')]//button[@name='_lookupvalue']")
    wait.until(lambda d: value_of("INV:FR_DET1") == company)
    assert value_of("INV:REFERENCE") == reference, f"{reference}'s tab shows {value_of('INV:REFERENCE')}"


def book():
    type_into("INV:SERVICE", "STD")
    type_into("INV:TO_LOC", "SOUTH BANK")
    type_into("INV:WEIGHT", "23")
    Select(driver.find_element(By.NAME, "INV:JOB_TYPE")).select_by_value("LCL")
    wait.until(lambda d: value_of("INV:JOB_TYPE") == "LCL")
    click(By.NAME, "save_btn")
    wait.until(lambda d: d.find_elements(By.NAME, "close_btn"))


def choose_account(account):
    click(By.LINK_TEXT, "Select Account")
    Select(wait.until(EC.presence_of_element_located((By.NAME, "CURRENT_CLIENT_CODE")))).select_by_value(account)
    click(By.NAME, "save_btn")
    wait.until(body_has("Account " + account))


try:
    driver.set_window_size(1280, 800)
    log_in("LoginForm", "ACME", "ann", "Secret-1", "Ann from Acme Ltd : Account B10")
    first = driver.current_window_handle
    listed = open_lookup("FIRST TAB")
    assert "Acme Depot" in listed.text, listed.text

    driver.switch_to.new_window("tab")
    second = driver.current_window_handle
    driver.get(base + "IndexPage")
    if second_account != "B10":
        choose_account(second_account)
    listed = open_lookup("SECOND TAB")
    assert second_company in listed.text, listed.text
    shot(f"lookup-tabs-second-{second_account}")

    # The first tab: its list sorted now is still its own form's, and its choice fills its form.
    driver.switch_to.window(first)
    table = driver.find_element(By.CSS_SELECTOR, LOOKUP_DIALOG + " table.BrowseTable")
    click(By.CSS_SELECTOR, LOOKUP_DIALOG + " th a")
    wait.until(gone(table))
    listed = wait.until(EC.visibility_of_element_located((By.CSS_SELECTOR, LOOKUP_DIALOG)))
    assert "Acme Depot" in listed.text, listed.text
    if second_account != "B10":
        assert "Zed Yard" not in listed.text, listed.text
    choose("DEPOT", "Acme Depot", "FIRST TAB")
    shot(f"lookup-tabs-first-{second_account}")

    driver.switch_to.window(second)
    choose(second_code, second_company, "SECOND TAB")
    book()
    if second_account != "B10":
        choose_account("B10")  # the first form is saved under the account it was opened for

    driver.switch_to.window(first)
    assert value_of("INV:FR_DET1") == "Acme Depot"
    book()
    print("look-up tabs browser run passed")
except Exception:
    report_break()
    raise
finally:
    driver.quit()
