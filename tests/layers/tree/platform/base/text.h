/*
 * Declares a text function that leaves its argument alone and returns a new string.
 */
#pragma once
#include <string>

std::string trimmed(const std::string& text);
