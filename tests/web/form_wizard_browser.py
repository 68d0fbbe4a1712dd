#!/usr/bin/python3
"""A wizard form in headless Chromium, as a person takes it: Next on a blank required
field is refused by the server (its message in the page, the field marked, the step kept), Next and
Previous move between the steps without loading the page again; then a save forged
past the first step (its field blanked by script after it passed) is refused by the
server, which opens that step; the honest save goes through. At a phone's width and a
desktop's, with screenshots.

Usage: form_wizard_browser.py PORT SCREENSHOT_FOLDER
"""
from selenium.webdriver.common.by import By
from selenium.webdriver.support import expected_conditions as EC

from browser_session import base, body_has, click, driver, mark_page, same_page, shot, type_into, value_of, wait


def step_shown():
    # Read at once in the page, so a step moving meanwhile cannot mix two states.
    shown, step = driver.execute_script(
        "var shown = [0, 1, 2].filter(function (t) {"
        "  return !document.getElementById('tab_wizardprobe' + t + '_div').hidden; });"
        "return [shown, document.getElementsByName('_wizstep')[0].value];")
    assert len(shown) == 1 and step == str(shown[0]), (shown, step)
    return shown[0]


def moves_to(step):
    wait.until(lambda d: step_shown() == step)
    assert same_page(), "the step moved in the page"


def button_shown(name):
    return driver.find_element(By.NAME, name).is_displayed()


try:
    for size, (width, height) in (("phone", (390, 844)), ("desktop", (1280, 800))):
        driver.delete_all_cookies()
        driver.set_window_size(width, height)
        driver.get(base + "WizardProbe")
        wait.until(body_has("Who"))
        mark_page()
        assert step_shown() == 0
        assert not button_shown("wizprevious_btn") and button_shown("wiznext_btn")

        # Next with the name blank: the server says no, the step stays, the field is marked.
        click(By.NAME, "wiznext_btn")
        # Said in the page above the form, never in a pop-up.
        wait.until(lambda d: "formerror" in d.find_element(By.NAME, "NAME").get_attribute("class"))
        wait.until(lambda d: [m.text for m in d.find_elements(By.CSS_SELECTOR, ".vok-message")] == ["Name Required"])
        assert not EC.alert_is_present()(driver), "a pop-up"
        assert step_shown() == 0 and same_page()
        shot(f"wizard-refused-{size}")

        type_into("NAME", "Ann")
        click(By.NAME, "wiznext_btn")
        moves_to(1)
        assert button_shown("wizprevious_btn") and button_shown("wiznext_btn")
        shot(f"wizard-step1-{size}")
        click(By.NAME, "wizprevious_btn")
        moves_to(0)
        assert value_of("NAME") == "Ann"
        click(By.NAME, "wiznext_btn")
        moves_to(1)
        type_into("CITY", "Perth")
        click(By.NAME, "wiznext_btn")
        moves_to(2)
        assert not button_shown("wiznext_btn")
        type_into("NOTE", "ring twice")

        # A save forged past the first step: the name blanked where the person cannot see
        # it. The server checks every step and opens the one that failed.
        driver.execute_script("document.getElementsByName('NAME')[0].value = '';")
        click(By.NAME, "save_btn")
        wait.until(lambda d: not same_page())
        wait.until(lambda d: d.find_elements(By.ID, "vok-errors"))
        assert "Name Required" in driver.find_element(By.ID, "vok-errors").text
        assert not EC.alert_is_present()(driver), "a pop-up"
        assert step_shown() == 0
        assert "formerror" in driver.find_element(By.NAME, "NAME").get_attribute("class")
        shot(f"wizard-forged-{size}")

        if size == "desktop":
            # The honest save: every step passes.
            type_into("NAME", "Ann")
            mark_page()
            click(By.NAME, "save_btn")
            wait.until(lambda d: not same_page())
            wait.until(body_has("Vok Courier Web Interface"))
    print("wizard browser run passed")
finally:
    driver.quit()
