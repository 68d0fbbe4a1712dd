#!/usr/bin/python3
"""The client portal in headless Chromium, as a person uses it: the home page, the
login (a wrong password first, whose message pops up), the home page of the logged-in
user, the account selection, and the logout with its question; at a phone's width and
at a desktop's, with a screenshot of each page.

Usage: portal_browser.py PORT SCREENSHOT_FOLDER
"""
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support import expected_conditions as EC

from browser_session import base, body_has, driver, shot, wait


def log_in(password):
    # A form drawn again after a refusal keeps what was typed, but never the password.
    for name, value in (("LOGIN_COY", "ACME"), ("LOGIN_ID", "ann"), ("LOGIN_PASSWORD", password)):
        field = driver.find_element(By.NAME, name)
        field.send_keys(Keys.CONTROL, "a")
        field.send_keys(value)
    driver.find_element(By.NAME, "save_btn").click()


try:
    for size, (width, height) in (("phone", (390, 844)), ("desktop", (1280, 800))):
        driver.delete_all_cookies()
        driver.set_window_size(width, height)
        driver.get(base)
        wait.until(body_has("Vok Courier Web Interface"))
        shot(f"home-{size}")

        driver.find_element(By.LINK_TEXT, "Login").click()
        wait.until(EC.presence_of_element_located((By.NAME, "LOGIN_COY")))
        assert driver.switch_to.active_element.get_attribute("name") == "LOGIN_COY", "focus on the company code"
        shot(f"login-{size}")

        log_in("not the password")
        # The refusal is told once in the page, above the form, with its field marked;
        # never in a pop-up that has to be closed first.
        wait.until(body_has("combination is not valid"))
        assert not EC.alert_is_present()(driver), "a pop-up"
        assert "combination is not valid" in driver.find_element(By.ID, "vok-errors").text
        page_text = driver.find_element(By.TAG_NAME, "body").text
        assert page_text.count("combination is not valid") == 1, page_text
        assert "formerror" in driver.find_element(By.NAME, "LOGIN_COY").get_attribute("class")
        shot(f"login-refused-{size}")

        log_in("Secret-1")
        wait.until(body_has("Ann from Acme Ltd : Account B10"))
        for item in ("Select Account", "Job Booking", "Job Enquiry", "Common Addresses", "Logout"):
            assert item in driver.find_element(By.ID, "menu_div").text, item
        shot(f"home-logged-in-{size}")

        driver.find_element(By.LINK_TEXT, "Select Account").click()
        wait.until(EC.presence_of_element_located((By.NAME, "CURRENT_CLIENT_CODE")))
        shot(f"select-account-{size}")

        # The logout asks first; saying no keeps the login.
        driver.find_element(By.NAME, "Logout_btn").click()
        wait.until(EC.alert_is_present()).dismiss()
        assert "Ann from Acme Ltd" in driver.find_element(By.TAG_NAME, "body").text
        driver.find_element(By.NAME, "Logout_btn").click()
        wait.until(EC.alert_is_present()).accept()
        wait.until(EC.presence_of_element_located((By.LINK_TEXT, "Login")))
        assert "Ann from" not in driver.find_element(By.TAG_NAME, "body").text
    print("portal browser run passed")
finally:
    driver.quit()
