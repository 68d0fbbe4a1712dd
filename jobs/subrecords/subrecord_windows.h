#pragma once
// The windows of a job's smaller records, in one include for the job forms and the
// desktop menu.
#include "jobs/subrecords/container_form.h"
#include "jobs/subrecords/container_tracking.h"
#include "jobs/subrecords/detail_line_form.h"
#include "jobs/subrecords/email_template_picker.h"
#include "jobs/subrecords/item_dimensions.h"
#include "jobs/subrecords/job_containers.h"
#include "jobs/subrecords/job_driver_lines.h"
#include "jobs/subrecords/job_picture_viewers.h"
#include "jobs/subrecords/job_references.h"
#include "jobs/subrecords/pack_ids.h"
#include "jobs/subrecords/partner_document_view.h"
#include "jobs/subrecords/truck_registration_select.h"
