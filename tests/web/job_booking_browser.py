#!/usr/bin/python3
"""The client's main road in headless Chromium, as a person takes it: log in, put two
addresses in the address book (the suburb from its look-up list), book a job with the
service from its look-up list and both addresses from the address book, see its price,
find it with the job enquiry in the job list, view it, log out. At a phone's width and
at a desktop's, with screenshots of the booking form.

Usage: job_booking_browser.py PORT SCREENSHOT_FOLDER EXPECTED_CHARGE
"""
import os
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support import expected_conditions as EC
from selenium.webdriver.support.ui import WebDriverWait

port, shots, charge = sys.argv[1], sys.argv[2], sys.argv[3]
base = f"http://127.0.0.1:{port}/"
os.makedirs(shots, exist_ok=True)

options = Options()
options.binary_location = "/usr/bin/chromium"
for arg in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--disable-gpu",
            "--user-data-dir=" + tempfile.mkdtemp(prefix="vok-chromium-")):
    options.add_argument(arg)
driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
wait = WebDriverWait(driver, 20)


def body_has(text):
    return lambda d: text in d.find_element(By.TAG_NAME, "body").text


def shot(name):
    height = driver.execute_script("return document.documentElement.scrollHeight")
    width = driver.get_window_size()["width"]
    driver.set_window_size(width, max(height + 140, 500))
    driver.save_screenshot(os.path.join(shots, name + ".png"))


def click(by, what):
    element = wait.until(EC.element_to_be_clickable((by, what)))
    driver.execute_script("arguments[0].scrollIntoView({block: 'center'});", element)
    element.click()


def type_into(name, text):
    field = wait.until(EC.presence_of_element_located((By.NAME, name)))
    driver.execute_script("arguments[0].scrollIntoView({block: 'center'});", field)
    field.clear()
    field.send_keys(text)


def choose_row(containing):
    # The look-up list's Select button on the row that shows the text.
    click(By.XPATH, f"//tr[contains(normalize-space(.), '{containing}')]//button[@name='_lookupvalue']")


def value_of(name):
    return driver.find_element(By.NAME, name).get_attribute("value")


def add_address(code, suburb, company, line):
    click(By.LINK_TEXT, "Common Addresses")
    wait.until(body_has("Pickup/Delivery Addresses"))
    click(By.NAME, "Insert_btn")
    type_into("PUD:CODE", code)
    click(By.ID, "updatepudeladdr_pud__loc_lookup")
    wait.until(body_has("Select Pickup Suburb/Town"))
    choose_row(suburb)
    wait.until(lambda d: value_of("PUD:LOC") == suburb)
    assert value_of("PUD:CODE") == code, "what was typed is kept through the look-up"
    type_into("PUD:DET1", company)
    type_into("PUD:DET2", line)
    click(By.NAME, "save_btn")
    wait.until(body_has(company.upper()))


try:
    for size, (width, height) in (("phone", (390, 844)), ("desktop", (1280, 800))):
        driver.delete_all_cookies()
        driver.set_window_size(width, height)
        driver.get(base + "LoginForm")
        type_into("LOGIN_COY", "ACME")
        type_into("LOGIN_ID", "ann")
        type_into("LOGIN_PASSWORD", "Secret-1")
        click(By.NAME, "save_btn")
        wait.until(body_has("Ann from Acme Ltd : Account B10"))

        pickup, delivery = f"P{size[0].upper()}", f"D{size[0].upper()}"
        add_address(pickup, "NORTH SIDE", f"Acme {size} depot", "1 High St")
        add_address(delivery, "SOUTH BANK", f"Beta {size} store", "9 Low Rd")

        click(By.LINK_TEXT, "Job Booking")
        wait.until(body_has("Job Booking"))
        assert value_of("INV:ITEMS") == "1", "a new job starts with one item"
        type_into("INV:REFERENCE", f"WEB-{size}")
        # The look-up list opens in a dialog over the form.
        click(By.ID, "updateinv_inv__service_lookup")
        popup = wait.until(EC.visibility_of_element_located((By.CSS_SELECTOR, "dialog#vok-popup[open]")))
        assert "Select Service Code" in popup.text, popup.text
        assert "HIDDEN" not in popup.text
        shot(f"lookup-popup-{size}")
        click(By.CSS_SELECTOR, "dialog#vok-popup [data-close-popup]")
        wait.until(EC.invisibility_of_element_located((By.CSS_SELECTOR, "dialog#vok-popup")))
        assert value_of("INV:REFERENCE") == f"WEB-{size}", "closing the dialog leaves the form as it was"
        click(By.ID, "updateinv_inv__service_lookup")
        wait.until(EC.visibility_of_element_located((By.CSS_SELECTOR, "dialog#vok-popup[open]")))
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
        shot(f"booking-{size}")
        click(By.NAME, "save_btn")
        wait.until(lambda d: d.find_elements(By.NAME, "close_btn"))
        assert value_of("INV:INV_CHG") == charge, value_of("INV:INV_CHG")
        job = value_of("INV:JOB_NO")
        assert value_of("INV:FR_DET1") == f"ACME {size.upper()} DEPOT"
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
        click(By.NAME, "View_btn")
        wait.until(lambda d: d.find_elements(By.NAME, "close_btn"))
        assert value_of("INV:JOB_NO") == job
        assert value_of("INV:REFERENCE") == f"WEB-{size}"
        click(By.NAME, "close_btn")

        click(By.NAME, "Logout_btn")
        wait.until(EC.alert_is_present()).accept()
        wait.until(EC.presence_of_element_located((By.LINK_TEXT, "Login")))
    print("job booking browser run passed")
finally:
    driver.quit()
