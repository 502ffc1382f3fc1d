/*
 * Formats printf-style text into a 256-byte stack buffer first and allocates an exact-size string
 * only for longer messages.
 */
#pragma once
// The text of the stand-in's error reports, formatted as printf does.

#include <cstdarg>
#include <cstdio>
#include <string>

__attribute__((format(printf, 1, 2))) inline std::string FormatEGLMessage(const char* format, ...)
{
    char fixed[256];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(fixed, sizeof(fixed), format, arguments);
    va_end(arguments);
    if (length < 0)
        return std::string();
    if (size_t(length) < sizeof(fixed))
        return std::string(fixed, size_t(length));
    std::string text(size_t(length), '\0');
    // The first pass consumed the argument list, so it is started again; 256 characters is the
    // shortest text to get here.
    va_start(arguments, format);
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    va_end(arguments);
    return text;
}
