#!/usr/bin/python3
"""A person types numbers into a portal's job form in headless Chromium, at a phone's width
(390 px) and a desktop's (1280 px), key by key: Total Items, Total Weight and Total Cubic
Metres show exactly what was typed, and each value is answered by the field's one check
(the server's reading of a number) as soon as it is typed and left: taken, or refused with
the field's one message, which tells the range its save takes. A Save with a refused value
comes back with that message and the value as typed; so does a number of 10 000 characters
(pasted: its check and its Save are posts of a few kilobytes, which the site takes); nothing is
booked (the caller counts the jobs). On the agent portal the totals are never typed into: they show the job's
figures in full.

Usage: number_entries_browser.py PORT SCREENSHOT_FOLDER PORTAL COMPANY LOGIN PASSWORD [JOB_NO]
       PORTAL: client, booking or agent
"""
import sys

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support import expected_conditions as EC

from browser_session import base, click, driver, gone, log_in, mark_page, report_break, same_page, shot, wait

portal, company, login, password = sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6]
job = sys.argv[7] if len(sys.argv) > 7 else ""

FIELDS = ("INV:ITEMS", "INV:WEIGHT", "INV:CUBIC")
# Each portal's one message per entry: the range its save takes.
MESSAGES = {
    "booking": {
        "INV:ITEMS": "Total Items must be a whole number from 1 to 9999.",
        "INV:WEIGHT": "Total Weight (in Kgs) must be a number from 0.1 to 999999.9.",
        "INV:CUBIC": "Total Cubic Metres must be a number from 0 to 9999.999.",
    },
    "client": {
        "INV:ITEMS": "Total Items must be a whole number from 0 to 32767.",
        "INV:WEIGHT": "Total Weight (in Kgs) must be a number from 0 to 999999.9.",
        "INV:CUBIC": "Total Cubic Metres must be a number from 0 to 9999.999.",
    },
}
# What a person types, and the entries that take it (every other entry refuses it).
CASES = (
    ("1,5", ()),
    ("1 5", ()),
    ("0x10", ()),
    ("1,500.5", ("INV:WEIGHT", "INV:CUBIC")),
    ("1e3", ()),
    ("-1", ()),
    ("2.5", ("INV:WEIGHT", "INV:CUBIC")),
)
# A value each entry takes, typed between the cases so that every answer is a fresh one.
TAKEN = {"INV:ITEMS": "2", "INV:WEIGHT": "3", "INV:CUBIC": "4"}


def cell(name, part):
    return "updateinv_" + name.lower().replace(":", "__") + "_" + part + "_div"


def comment_of(name):
    return driver.find_element(By.ID, cell(name, "comment")).text


def message():
    boxes = driver.find_elements(By.CSS_SELECTOR, ".vok-message")
    return boxes[0].text if boxes else ""


def shown(name):
    return driver.find_element(By.NAME, name).get_attribute("value")


def type_and_leave(name, text, pasted=False):
    """Typed key by key as a person types it (or `pasted` at once: typed key by key, 10 000
    characters take minutes), then left with Tab (the field's value event); the entry
    shows what was typed, and the field's cell is answered afresh."""
    field = wait.until(EC.element_to_be_clickable((By.NAME, name)))
    driver.execute_script("arguments[0].scrollIntoView({block: 'center'});", field)
    driver.execute_script("document.getElementById(arguments[0]).vokAsked = true;", cell(name, "value"))
    field.send_keys(Keys.CONTROL, "a")
    field.send_keys(Keys.DELETE)
    if pasted:
        driver.execute_cdp_cmd("Input.insertText", {"text": text})
    else:
        for key in text:
            field.send_keys(key)
    assert shown(name) == text, ("as typed", name, text, shown(name))
    field.send_keys(Keys.TAB)
    wait.until(lambda d: not d.execute_script(
        "var c = document.getElementById(arguments[0]); return !c || c.vokAsked === true;", cell(name, "value")))
    assert shown(name) == text, ("as answered", name, text, shown(name))


def answered(name, told):
    # The field's check: its message beside it and above the form, or none.
    wait.until(lambda d: comment_of(name) == told and message() == told)


def entry_fits(name):
    e = driver.find_element(By.NAME, name)
    right = driver.execute_script("return arguments[0].getBoundingClientRect().right;", e)
    return right <= driver.execute_script("return document.documentElement.clientWidth;")


def typed_entries(size):
    messages = MESSAGES[portal]
    driver.get(base + "UpdateINV?Insert_btn=Insert")
    wait.until(EC.presence_of_element_located((By.NAME, "INV:ITEMS")))
    # A message in a modal alert would stop the page: none is expected.
    driver.execute_script("window.vokAlerts = []; window.alert = function (t) { window.vokAlerts.push(t); };")
    mark_page()
    for name in FIELDS:
        e = driver.find_element(By.NAME, name)
        # A text entry: the browser reads nothing of its own, and cuts nothing typed.
        assert e.get_attribute("type") == "text", (name, e.get_attribute("type"))
        assert e.get_dom_attribute("maxlength") is None, (name, e.get_dom_attribute("maxlength"))
        assert entry_fits(name), (name, size)
    for typed, takers in CASES:
        for name in FIELDS:
            type_and_leave(name, TAKEN[name])
            answered(name, "")
            type_and_leave(name, typed)
            answered(name, "" if name in takers else messages[name])
        if typed == "1,5":
            shot(f"number-entries-{portal}-{size}")
    assert same_page(), "every answer came without a Save"
    alerts = driver.execute_script("return window.vokAlerts;")
    assert alerts == [], alerts
    # A Save with a refused value: the form again, the value as typed, the field's message.
    for name in FIELDS:
        type_and_leave(name, TAKEN[name])
    type_and_leave("INV:ITEMS", "1,500.5")
    click(By.NAME, "save_btn")
    wait.until(lambda d: d.find_elements(By.ID, "vok-errors"))
    errors = driver.find_element(By.ID, "vok-errors").text
    assert messages["INV:ITEMS"] in errors, errors
    assert shown("INV:ITEMS") == "1,500.5", shown("INV:ITEMS")
    assert comment_of("INV:ITEMS") == messages["INV:ITEMS"], comment_of("INV:ITEMS")
    shot(f"number-entries-{portal}-saved-{size}")
    cancel = driver.find_element(By.NAME, "cancel_btn")
    click(By.NAME, "cancel_btn")
    wait.until(gone(cancel))
    # A number of 10 000 characters: checked and saved like any other, the page back with
    # the field's message and everything as typed.
    driver.get(base + "UpdateINV?Insert_btn=Insert")
    wait.until(EC.presence_of_element_located((By.NAME, "INV:ITEMS")))
    long_number = "7" * 10000
    type_and_leave("INV:WEIGHT", TAKEN["INV:WEIGHT"])
    answered("INV:WEIGHT", "")
    type_and_leave("INV:ITEMS", long_number, pasted=True)
    answered("INV:ITEMS", messages["INV:ITEMS"])
    saved = driver.find_element(By.NAME, "save_btn")
    click(By.NAME, "save_btn")
    wait.until(gone(saved))
    wait.until(lambda d: d.find_elements(By.ID, "vok-errors"))
    errors = driver.find_element(By.ID, "vok-errors").text
    assert messages["INV:ITEMS"] in errors, errors
    assert shown("INV:ITEMS") == long_number, len(shown("INV:ITEMS"))
    assert shown("INV:WEIGHT") == TAKEN["INV:WEIGHT"], shown("INV:WEIGHT")
    shot(f"number-entries-{portal}-long-{size}")
    click(By.NAME, "cancel_btn")


def shown_entries(size):
    # The agent's totals: never typed into, the job's figures in full.
    driver.get(base + "Agent_UpdateINV?Change_btn=Change&INV%3AJOB_NO=" + job)
    wait.until(EC.presence_of_element_located((By.NAME, "INV:ITEMS")))
    for name, figure in zip(FIELDS, ("1500", "1500.5", "2.500")):
        e = driver.find_element(By.NAME, name)
        assert e.get_attribute("type") == "text", (name, e.get_attribute("type"))
        assert not e.is_enabled() and e.get_dom_attribute("readonly") is not None, name
        assert shown(name) == figure, (name, shown(name), figure)
        assert entry_fits(name), (name, size)
    shot(f"number-entries-agent-{size}")


try:
    if portal == "client":
        log_in("LoginForm", company, login, password, " : Account ")
    elif portal == "agent":
        log_in("Agent_LoginForm", company, login, password, " : Agent ")
    else:
        log_in("LoginForm", company, login, password, "Job Enquiry")
    for size, (width, height) in (("phone", (390, 844)), ("desktop", (1280, 900))):
        driver.set_window_size(width, height)
        if portal == "agent":
            shown_entries(size)
        else:
            typed_entries(size)
    print("number entries passed")
except Exception:
    report_break()
    raise
finally:
    driver.quit()
