#include "Runtime/Utilities/Word.h"

#include <cstdio>

core::string VFormatString(const char* format, va_list args)
{
    char buffer[10240 + 1];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    return core::string(buffer);
}

core::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    core::string result = VFormatString(format, args);
    va_end(args);
    return result;
}
