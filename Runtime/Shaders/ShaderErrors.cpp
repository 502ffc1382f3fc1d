/*
 * Keeps messages in arrival order; a linear scan over all fields drops a repeat, so the first
 * stays.
 */
#include "Runtime/Shaders/ShaderErrors.h"

void ShaderErrors::AddError(const char* message, int platform, bool warning)
{
    ShaderError error;
    error.message = message;
    error.platform = platform;
    error.warning = warning;
    for (const ShaderError& existing : m_Errors)
    {
        if (existing == error)
            return;
    }
    m_Errors.push_back(error);
}
