#pragma once
// `JobFileSubfolder`: the two folder levels below the image or signature folder in which
// a job's files lie: millions, then thousands within the million ("1/234" for job
// 1234567, "0/12" for 12345, "0/0" for 123). The thousands have three digits, leading
// zeros included, when the job number has more than six digits. The job notes keep
// their files by the same rule.
#include <cstdint>
#include <string>

std::string JobFileSubfolder(std::uint32_t jobNo);
