#pragma once
// `SelectEMAIL_TEMPLATES`: the window "Select Predefined Email Message". "&Select" puts
// the chosen template's body into `GLO.EMAILMESSAGETEXT` (and leaves the row in the
// thread's `EMAIL_TEMPLATES` buffer); "&Cancel" leaves the message text as it was.
void SelectEMAIL_TEMPLATES();
inline void SELECTEMAIL_TEMPLATES() { SelectEMAIL_TEMPLATES(); }
