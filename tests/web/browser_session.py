"""What every headless Chromium script of the portal tests shares: the driver, a wait
with a time limit, and the steps a person takes (click, type, look, take a screenshot).
The script's own arguments come first on its command line: PORT SCREENSHOT_FOLDER ...
"""
import atexit
import os
import shutil
import sys
import tempfile
import traceback

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.common.exceptions import (ElementClickInterceptedException, ElementNotInteractableException,
                                        StaleElementReferenceException, WebDriverException)
from selenium.webdriver.common.by import By
from selenium.webdriver.support import expected_conditions as EC
from selenium.webdriver.support.ui import WebDriverWait

port, shots = sys.argv[1], sys.argv[2]
base = f"http://127.0.0.1:{port}/"
os.makedirs(shots, exist_ok=True)

# Each run's browser profile is thrown away when the script ends, however it ends.
profile = tempfile.mkdtemp(prefix="vok-chromium-")
atexit.register(shutil.rmtree, profile, ignore_errors=True)

options = Options()
options.binary_location = "/usr/bin/chromium"
# Without the browser's own background work (updates, sync, translation, first-run pages):
# on a loaded test machine it competes with the pages under test.
for arg in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--disable-gpu",
            "--user-data-dir=" + profile, "--no-first-run", "--disable-extensions", "--disable-sync",
            "--disable-background-networking", "--disable-component-update", "--disable-default-apps",
            "--disable-features=Translate,OptimizationHints,MediaRouter", "--mute-audio"):
    options.add_argument(arg)
driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def _quit_quietly():
    try:
        driver.quit()
    except Exception:  # already quit by the script
        pass


# Registered after the profile's removal, so it runs first: the browser lets go of it.
atexit.register(_quit_quietly)
# A page that is being replaced (a form posted, a look-up's choice taken) is waited out.
# The condition is looked at every 50 ms (the default half second added up to a good part
# of each run: most steps wait for a page or a dialog to change).
wait = WebDriverWait(driver, 20, poll_frequency=0.05, ignored_exceptions=[StaleElementReferenceException])


def gone(element):
    """A condition: `element` has left the page (drawn again, or its page replaced). While
    a page is being replaced the browser may answer for the old node that it "does not
    belong to the document" instead of calling it stale: that is gone too."""
    def check(_):
        try:
            element.is_enabled()
            return False
        except StaleElementReferenceException:
            return True
        except WebDriverException as e:
            if "does not belong to the document" in str(e):
                return True
            raise
    return check

def body_has(text):
    return lambda d: text in d.find_element(By.TAG_NAME, "body").text


def shot(name):
    # The whole page, however long: the window is made as tall as the document.
    height = driver.execute_script("return document.documentElement.scrollHeight")
    width = driver.get_window_size()["width"]
    driver.set_window_size(width, max(height + 140, 500))
    driver.save_screenshot(os.path.join(shots, name + ".png"))


def click(by, what):
    # A button replaced by a check answer between finding and clicking it, or covered for
    # a moment, was not clicked: it is clicked as it now stands.
    for attempt in range(3):
        element = wait.until(EC.element_to_be_clickable((by, what)))
        try:
            driver.execute_script("arguments[0].scrollIntoView({block: 'center'});", element)
            element.click()
            return
        except (StaleElementReferenceException, ElementClickInterceptedException):
            if attempt == 2:
                raise


def type_into(name, text):
    # Clearing leaves the field (WebDriver blurs it), so its change may be answered with a
    # fresh copy of the field before the keys arrive, and a page still being replaced may
    # hold a copy no longer shown: the keys then go to the field as it now stands.
    for attempt in range(3):
        field = wait.until(EC.element_to_be_clickable((By.NAME, name)))
        try:
            driver.execute_script("arguments[0].scrollIntoView({block: 'center'});", field)
            field.clear()
            field.send_keys(text)
            return
        except (StaleElementReferenceException, ElementNotInteractableException):
            if attempt == 2:
                raise


def value_of(name):
    return driver.find_element(By.NAME, name).get_attribute("value")


def mark_page():
    """Marks the loaded document; `same_page()` is true while no other page replaced it."""
    driver.execute_script("window.vokSamePage = true;")


def same_page():
    return driver.execute_script("return window.vokSamePage === true;")


def log_in(page, company, login, password, greeting):
    """Logs in on the portal's login page and waits for the page that greets the user."""
    driver.get(base + page)
    type_into("LOGIN_COY", company)
    type_into("LOGIN_ID", login)
    type_into("LOGIN_PASSWORD", password)
    click(By.NAME, "save_btn")
    wait.until(body_has(greeting))


def report_break():
    """Prints where the road broke, then what the page (or its open dialog) held then.
    The traceback comes first: a long page printed before it pushed it out of the logs."""
    traceback.print_exc(file=sys.stdout)
    try:
        print(driver.execute_script(
            "var d = document.querySelector('dialog[open]'); return d ? d.outerHTML : document.body.outerHTML;"))
    except Exception:  # the browser itself is gone
        traceback.print_exc(file=sys.stdout)
    sys.stdout.flush()
