#pragma once
// Text formatting helpers.

#include <cstdarg>

#include "Runtime/Utilities/CoreString.h"

// printf-style formatting into a core string, at most 10,240 characters.
core::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
core::string VFormatString(const char* format, va_list args);
