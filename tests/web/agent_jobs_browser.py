#!/usr/bin/python3
"""The agent's main road in headless Chromium, as an agent takes it: log in, choose the
range of job dates, see the agent's jobs with their milestone status, open one (in a
dialog over the list), record the pick-up, customs-arrival, customs-clearance and
delivery dates and times and the POD name, save, see the new status in the list; the
same whole delivery of another job at a phone's width; at that width record a third
job's release from customs and POD name; at both widths correct a delivery recorded at
14:05 to 14:35 on a job the office has moved to accounts and type its POD name, and open
a billed job, which is drawn read-only with the reason; log out. Screenshots of the list
and the form at both widths.

Usage: agent_jobs_browser.py PORT SCREENSHOT_FOLDER FROM_DATE TODAY JOB_NO PHONE_JOB_NO
       DELIVERED_JOB_NO PHONE_DELIVERED_JOB_NO BILLED_JOB_NO
"""
import sys

from selenium.common.exceptions import (ElementNotInteractableException, InvalidElementStateException,
                                        StaleElementReferenceException)
from selenium.webdriver.common.by import By
from selenium.webdriver.support import expected_conditions as EC

from browser_session import base, body_has, click, driver, log_in, mark_page, same_page, shot, type_into, value_of, wait

from_date, today, job, phone_job = sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6]
delivered_job, phone_delivered_job, billed_job = sys.argv[7], sys.argv[8], sys.argv[9]
BILLED = "The job has been billed: it can no longer be changed."
FORM_DIALOG = "dialog.vok-popup[data-kind='form'][open]"


def enter(name, value):
    # Leaving a field sends its check, whose answer swaps the field's cell in again; a
    # field caught in that swap is typed into again once it is back.
    for attempt in range(3):
        try:
            type_into(name, value)
            if value_of(name) == value:
                return
        except (ElementNotInteractableException, StaleElementReferenceException):
            if attempt == 2:
                raise
    assert value_of(name) == value, (name, value_of(name))


def text_of(element_id):
    return driver.find_element(By.ID, element_id).text


def choose_from_calendar(entry_id, ddmmyyyy):
    """Picks a day on the calendar beside a date entry, as the browser's date picker sets
    it (year-month-day), and waits for the entry to show it as typed text."""
    picker = wait.until(EC.visibility_of_element_located((By.ID, entry_id + "_calendar")))
    assert picker.get_attribute("type") == "date"
    day, month, year = ddmmyyyy.split("/")
    driver.execute_script(
        "arguments[0].value = arguments[1]; arguments[0].dispatchEvent(new Event('change', {bubbles: true}));",
        picker, f"{year}-{month}-{day}")
    wait.until(lambda d: d.find_element(By.ID, entry_id).get_attribute("value") == ddmmyyyy)


def in_view(css):
    """True when the element stands inside the window's width (no sideways scroll to reach it)."""
    return driver.execute_script(
        "var r = document.querySelector(arguments[0]).getBoundingClientRect();"
        "return r.width > 0 && r.left >= 0 && r.right <= document.documentElement.clientWidth;", css)


def tick(box_id):
    box = wait.until(EC.element_to_be_clickable((By.ID, box_id)))
    driver.execute_script("arguments[0].scrollIntoView({block: 'center'});", box)
    box.click()
    wait.until(lambda d: d.find_element(By.ID, box_id).is_selected())


def deliver(width, job, reference, suffix):
    """The whole delivery of `job` at a window `width` wide: search the agent's jobs, open
    the job from its row, record the four milestones and the POD name, save, and see the
    row delivered. Screenshots named with `suffix`."""
    driver.set_window_size(width, 800 if width > 500 else 844)
    click(By.LINK_TEXT, "Job Search")
    wait.until(body_has("Leave dates empty to select all jobs for today."))
    # The first date from its calendar, the second typed (on a phone from its calendar too).
    choose_from_calendar("agent_jobselection_from_date", from_date)
    if width > 500:
        type_into("TO_DATE", today)
    else:
        choose_from_calendar("agent_jobselection_to_date", today)
    click(By.NAME, "save_btn")
    wait.until(body_has(f"Jobs from {from_date} to {today}"))
    status = f"agent_browseinv_job_status_{job}_div"
    assert text_of(status) == "Waiting for Pick up", text_of(status)
    assert "BERT" not in driver.find_element(By.TAG_NAME, "body").text, "another agent's job is listed"
    # The list uses the page's width: the status and each row's Update button are in view
    # without a sideways scroll (on the desktop the POD name too).
    in_sight = [f"#{status}", f"#agent_browseinv_change_{job}_div button"]
    if width > 500:
        in_sight.append(f"#agent_browseinv_inv__pod_name_{job}_div")
    for css in in_sight:
        assert in_view(css), (width, css)
    shot("agent-job-list" + suffix)

    # The row's own Update button opens the job.
    mark_page()
    click(By.CSS_SELECTOR, f"#agent_browseinv_change_{job}_div button[name='Change_btn']")
    wait.until(EC.visibility_of_element_located((By.CSS_SELECTOR, FORM_DIALOG)))
    assert value_of("INV:REFERENCE") == reference, value_of("INV:REFERENCE")
    # The form stands shown in its popup container and carries its instance as FormState.
    container = driver.find_element(By.CSS_SELECTOR, FORM_DIALOG + " #popup_agent_updateinv_div")
    assert container.is_displayed() and "nt-hidden" not in container.get_attribute("class")
    assert driver.find_elements(By.CSS_SELECTOR, FORM_DIALOG + " #Agent_UpdateINV_frm input[name='FormState']")
    # An empty POD name box is empty (no padding to clear before typing), and the POD
    # dates have their calendars.
    assert value_of("INV:POD_NAME") == "", repr(value_of("INV:POD_NAME"))
    for entry in ("date_picked_up", "date_delivered", "custom_arrival_date", "custom_cleared_date"):
        assert driver.find_element(By.ID, f"agent_updateinv_inv__{entry}_calendar").is_displayed(), entry
    for name, value in (("INV:DATE_PICKED_UP", today), ("INV:TIME_PICKED_UP", "08:05"),
                        ("INV:CUSTOM_ARRIVAL_DATE", today), ("INV:CUSTOM_ARRIVAL_TIME", "09:10"),
                        ("INV:CUSTOM_CLEARED_DATE", today), ("INV:CUSTOM_CLEARED_TIME", "10:15"),
                        ("INV:DATE_DELIVERED", today), ("INV:TIME_DELIVERED", "14:35"),
                        ("INV:POD_NAME", "J. Receiver")):
        enter(name, value)
    shot("agent-job-form" + suffix)
    click(By.CSS_SELECTOR, FORM_DIALOG + " button[name='save_btn']")
    wait.until(EC.invisibility_of_element_located((By.CSS_SELECTOR, FORM_DIALOG)))
    wait.until(lambda d: text_of(status) == "Delivered")
    assert same_page(), "the row is refreshed in place"
    # The refreshed cells are found by their ids, a field's colon written "__".
    pod = driver.find_element(By.ID, f"agent_browseinv_inv__pod_name_{job}_div")
    assert pod.get_attribute("textContent").strip() == "J. Receiver", pod.get_attribute("textContent")
    when = driver.find_element(By.ID, f"agent_browseinv_del_date_time_{job}_div")
    assert " ".join(when.get_attribute("textContent").split()) == f"{today} 14:35", when.get_attribute("textContent")
    shot("agent-job-saved" + suffix)


def search_jobs(width):
    driver.set_window_size(width, 800 if width > 500 else 844)
    click(By.LINK_TEXT, "Job Search")
    wait.until(body_has("Leave dates empty to select all jobs for today."))
    choose_from_calendar("agent_jobselection_from_date", from_date)
    choose_from_calendar("agent_jobselection_to_date", today)
    # The delivered jobs too: the box the last search ticked is cleared.
    box = driver.find_element(By.ID, "agent_jobselection_incomplete_only")
    if box.is_selected():
        driver.execute_script("arguments[0].scrollIntoView({block: 'center'});", box)
        box.click()
        wait.until(lambda d: not d.find_element(By.ID, "agent_jobselection_incomplete_only").is_selected())
    click(By.NAME, "save_btn")
    wait.until(body_has(f"Jobs from {from_date} to {today}"))


def delivered_at(job):
    when = driver.find_element(By.ID, f"agent_browseinv_del_date_time_{job}_div")
    return " ".join(when.get_attribute("textContent").split())


def correct_delivery(width, job, suffix):
    """A delivery recorded at 14:05 on a job the office has moved to accounts: the agent
    opens it (an editable form with Save), corrects the time to 14:35, types the POD name
    after it and sees the row with the new time."""
    search_jobs(width)
    assert text_of(f"agent_browseinv_job_status_{job}_div") == "Delivered"
    assert delivered_at(job) == f"{today} 14:05", delivered_at(job)
    click(By.CSS_SELECTOR, f"#agent_browseinv_change_{job}_div button[name='Change_btn']")
    wait.until(EC.visibility_of_element_located((By.CSS_SELECTOR, FORM_DIALOG)))
    assert not driver.find_elements(By.CSS_SELECTOR, FORM_DIALOG + " #agent_job_closed")
    assert value_of("INV:TIME_DELIVERED") == "14:05", value_of("INV:TIME_DELIVERED")
    enter("INV:TIME_DELIVERED", "14:35")
    enter("INV:POD_NAME", "C. Corrected")
    shot("agent-job-correction" + suffix)
    click(By.CSS_SELECTOR, FORM_DIALOG + " button[name='save_btn']")
    wait.until(EC.invisibility_of_element_located((By.CSS_SELECTOR, FORM_DIALOG)))
    wait.until(lambda d: delivered_at(job) == f"{today} 14:35")
    pod = driver.find_element(By.ID, f"agent_browseinv_inv__pod_name_{job}_div")
    assert pod.get_attribute("textContent").strip() == "C. Corrected", pod.get_attribute("textContent")
    shot("agent-job-corrected" + suffix)


def see_closed(width, job, suffix):
    """A billed job opens read-only: the reason above the form, its entries read-only,
    only a Close button; typing into the POD name changes nothing."""
    search_jobs(width)
    click(By.CSS_SELECTOR, f"#agent_browseinv_change_{job}_div button[name='Change_btn']")
    wait.until(EC.visibility_of_element_located((By.CSS_SELECTOR, FORM_DIALOG)))
    notice = driver.find_element(By.CSS_SELECTOR, FORM_DIALOG + " #agent_job_closed")
    assert notice.is_displayed() and notice.text == BILLED, notice.text
    # The reason is the first thing the opened dialog shows.
    assert driver.execute_script(
        "var r = arguments[0].getBoundingClientRect();"
        "return r.top >= 0 && r.bottom <= window.innerHeight && r.left >= 0 && r.right <= window.innerWidth;",
        notice), "the reason is out of sight"
    shot("agent-job-closed" + suffix)
    assert not driver.find_elements(By.CSS_SELECTOR, FORM_DIALOG + " button[name='save_btn']")
    pod = driver.find_element(By.CSS_SELECTOR, FORM_DIALOG + " input[name='INV:POD_NAME']")
    assert pod.get_attribute("readonly") is not None
    try:
        pod.send_keys("Typed anyway")
    except (ElementNotInteractableException, InvalidElementStateException):
        pass
    assert value_of("INV:POD_NAME") == "Office POD", value_of("INV:POD_NAME")
    for entry in ("date_delivered", "custom_cleared_date"):
        assert not driver.find_elements(By.ID, f"agent_updateinv_inv__{entry}_calendar"), entry
    shot("agent-job-closed-pod" + suffix)
    click(By.CSS_SELECTOR, FORM_DIALOG + " button[name='close_btn']")
    wait.until(EC.invisibility_of_element_located((By.CSS_SELECTOR, FORM_DIALOG)))


try:
    driver.set_window_size(1280, 800)
    log_in("Agent_LoginForm", "AGT1", "alice", "Secret-1", "Alice from First Agents : Agent AGT1")

    click(By.LINK_TEXT, "Job Search")
    wait.until(body_has("Leave dates empty to select all jobs for today."))
    choose_from_calendar("agent_jobselection_from_date", from_date)
    type_into("TO_DATE", today)
    click(By.NAME, "save_btn")
    wait.until(body_has(f"Jobs from {from_date} to {today}"))
    assert "In Customs" in driver.find_element(By.ID, "Agent_BrowseINV_tbl").text
    # The worked-out columns' headings are plain; the others sort.
    headings = driver.find_elements(By.CSS_SELECTOR, "#Agent_BrowseINV_tbl thead th")
    linked = {th.text.strip(): bool(th.find_elements(By.TAG_NAME, "a")) for th in headings}
    assert linked["POD Name"] and not linked["Picked Up"] and not linked["Delivered"] and not linked["Status"], linked
    # The job's shipment line and pack are shown in its form.
    click(By.CSS_SELECTOR, f"#agent_browseinv_change_{job}_div button[name='Change_btn']")
    wait.until(EC.visibility_of_element_located((By.CSS_SELECTOR, FORM_DIALOG)))
    assert "Machine parts" in driver.find_element(By.CSS_SELECTOR, FORM_DIALOG).text, "its shipment line"
    assert "ALICE-PACK" in driver.find_element(By.CSS_SELECTOR, FORM_DIALOG).text, "its pack"
    click(By.CSS_SELECTOR, FORM_DIALOG + " button[name='cancel_btn']")
    wait.until(EC.invisibility_of_element_located((By.CSS_SELECTOR, FORM_DIALOG)))

    # The whole delivery on a desktop's width, then another job's on a phone's.
    deliver(1280, job, "ALICE-WAITING", "")
    deliver(390, phone_job, "ALICE-PHONE", "-390")
    status = f"agent_browseinv_job_status_{job}_div"

    # At a phone's width: the calendars show, the box ticked lists only the jobs not yet
    # delivered, and a row's Update button still opens its job.
    driver.set_window_size(390, 844)
    click(By.LINK_TEXT, "Job Search")
    wait.until(body_has("Leave dates empty to select all jobs for today."))
    choose_from_calendar("agent_jobselection_from_date", from_date)
    choose_from_calendar("agent_jobselection_to_date", today)
    tick("agent_jobselection_incomplete_only")
    shot("agent-job-selection-phone")
    click(By.NAME, "save_btn")
    wait.until(body_has(f"Jobs from {from_date} to {today}"))
    assert not driver.find_elements(By.ID, status), "the delivered job is listed"
    shot("agent-job-list-phone")
    open_row = driver.find_element(By.CSS_SELECTOR, "#Agent_BrowseINV_tbl tbody tr[data-nt-id]")
    other = open_row.get_attribute("data-nt-id")
    assert text_of(f"agent_browseinv_job_status_{other}_div") == "In Customs"
    click(By.CSS_SELECTOR, f"#agent_browseinv_change_{other}_div button[name='Change_btn']")
    wait.until(EC.visibility_of_element_located((By.CSS_SELECTOR, FORM_DIALOG)))
    assert value_of("INV:REFERENCE") == "ALICE-CUSTOMS", value_of("INV:REFERENCE")
    shot("agent-job-form-phone")
    click(By.CSS_SELECTOR, FORM_DIALOG + " button[name='cancel_btn']")
    wait.until(EC.invisibility_of_element_located((By.CSS_SELECTOR, FORM_DIALOG)))
    # On the phone the list keeps the job, its status, the POD name and the row's Update
    # button in view, and leaves the rest out.
    for css in (f"#agent_browseinv_job_status_{other}_div", f"#agent_browseinv_change_{other}_div button"):
        assert in_view(css), css
    assert not driver.find_element(By.ID, f"agent_browseinv_inv__reference_{other}_div").is_displayed()
    # The job's release from customs and its POD name, recorded on the phone: the
    # calendar for the day, the POD name typed straight into its box.
    click(By.CSS_SELECTOR, f"#agent_browseinv_change_{other}_div button[name='Change_btn']")
    wait.until(EC.visibility_of_element_located((By.CSS_SELECTOR, FORM_DIALOG)))
    assert value_of("INV:POD_NAME") == "", repr(value_of("INV:POD_NAME"))
    choose_from_calendar("agent_updateinv_inv__custom_cleared_date", today)
    enter("INV:CUSTOM_CLEARED_TIME", "11:20")
    enter("INV:POD_NAME", "P. Phone")
    shot("agent-job-form-filled-phone")
    click(By.CSS_SELECTOR, FORM_DIALOG + " button[name='save_btn']")
    wait.until(EC.invisibility_of_element_located((By.CSS_SELECTOR, FORM_DIALOG)))
    wait.until(lambda d: text_of(f"agent_browseinv_job_status_{other}_div") == "Released from Customs")
    assert text_of(f"agent_browseinv_inv__pod_name_{other}_div") == "P. Phone"
    shot("agent-job-saved-phone")

    # A delivery corrected on a job in accounts and a billed job seen read-only, at both widths.
    correct_delivery(1280, delivered_job, "")
    see_closed(1280, billed_job, "")
    correct_delivery(390, phone_delivered_job, "-390")
    see_closed(390, billed_job, "-390")

    click(By.NAME, "Logout_btn")
    wait.until(EC.alert_is_present()).accept()
    wait.until(EC.presence_of_element_located((By.LINK_TEXT, "Login")))
    print("agent jobs browser run passed")
finally:
    driver.quit()
