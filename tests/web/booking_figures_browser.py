#!/usr/bin/python3
"""A booking clerk works on two of the account's jobs in headless Chromium, at a phone's
width (390 px) and a desktop's (1280 px). On a job still booked, an extra leg added in its
dialog prices the job again, and the total above the form follows at once, without the
page being left; the leg deleted, it goes back. On a job already given to a driver, a
file sent with a save that is refused (its reference may no longer change) is stored all
the same: the form comes back with the refusal and the file in its document list.

Usage: booking_figures_browser.py PORT SCREENSHOT_FOLDER BOOKED_JOB DESPATCHED_JOB FILE_1280 FILE_390
"""
import os
import sys

from selenium.common.exceptions import NoSuchElementException, StaleElementReferenceException
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support import expected_conditions as EC

from browser_session import base, click, driver, gone, log_in, mark_page, report_break, same_page, shot, wait

booked, despatched = sys.argv[3], sys.argv[4]
files = {1280: sys.argv[5], 390: sys.argv[6]}
FORM_DIALOG = "dialog.vok-popup[data-kind='form'][open]"
REFUSED = "This job has been allocated to a driver: it can no longer be changed here."


def total():
    try:
        return driver.find_element(By.ID, "bookedjob_total").text
    except (NoSuchElementException, StaleElementReferenceException):
        return ""


def enter(name, text):
    field = wait.until(EC.element_to_be_clickable((By.NAME, name)))
    field.click()
    field.send_keys(Keys.CONTROL, "a")
    field.send_keys(text)


def legs_hold(text):
    def check(d):
        try:
            return text in d.find_element(By.ID, "browseinv_foj_div").text
        except (StaleElementReferenceException, NoSuchElementException):
            return False
    return check


try:
    log_in("LoginForm", "HCC", "clerk", "Clerk-pass-1", "Cleo Clerk from Harbour Traders")
    for width, height in ((390, 844), (1280, 900)):
        driver.set_window_size(width, height)
        # The booked job: its figures follow its legs.
        driver.get(base + "UpdateINV?Change_btn=Change&INV%3AJOB_NO=" + booked)
        wait.until(lambda d: total() == "$60.50")
        mark_page()
        click(By.CSS_SELECTOR, "#BrowseINV_FOJ_update_b button[data-record='Insert_btn']")
        wait.until(EC.visibility_of_element_located((By.CSS_SELECTOR, FORM_DIALOG)))
        enter("FOJ:TO_DET1", "Back to base")
        enter("FOJ:TO_LOC", "ALPHA")
        click(By.CSS_SELECTOR, FORM_DIALOG + " button[name='save_btn']")
        wait.until(EC.invisibility_of_element_located((By.CSS_SELECTOR, FORM_DIALOG)))
        wait.until(legs_hold("Back to base"))
        wait.until(lambda d: total() == "$121.00")
        figures = driver.find_element(By.ID, "bookedjob_div")
        driver.execute_script("arguments[0].scrollIntoView({block: 'start'});", figures)
        right = driver.execute_script("return arguments[0].getBoundingClientRect().right;", figures)
        shown = driver.execute_script("return document.documentElement.clientWidth;")
        assert right <= shown, (right, shown)
        shot(f"booking-figures-leg-{width}")
        click(By.XPATH, "//div[@id='browseinv_foj_div']//tr[contains(normalize-space(.), 'Back to base')]/td[1]")
        driver.execute_script("window.confirm = function() { return true; };")
        click(By.CSS_SELECTOR, "#BrowseINV_FOJ_update_b button[data-record='Delete_btn']")
        wait.until(lambda d: total() == "$60.50")
        assert not legs_hold("Back to base")(driver), "the leg is still listed"
        assert same_page(), "the page was left"

        # The despatched job: a changed reference refused, the file sent with it kept.
        driver.get(base + "UpdateINV?Change_btn=Change&INV%3AJOB_NO=" + despatched)
        page = wait.until(EC.presence_of_element_located((By.NAME, "INV:REFERENCE")))
        enter("INV:REFERENCE", "TOO LATE")
        upload = driver.find_element(By.NAME, "FILE_NAME")
        driver.execute_script("arguments[0].scrollIntoView({block: 'center'});", upload)
        upload.send_keys(files[width])
        click(By.NAME, "save_btn")
        wait.until(gone(page))
        name = despatched + "_" + os.path.basename(files[width])
        wait.until(lambda d: name in d.find_element(By.NAME, "DOC_LIST").get_attribute("value"))
        assert REFUSED in driver.find_element(By.TAG_NAME, "body").text, "the refusal is not shown"
        shot(f"booking-figures-upload-{width}")
    print("booking figures passed")
except Exception:
    report_break()
    raise
finally:
    driver.quit()
