#pragma once
// The errors and warnings collected while a shader is loaded.

#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

struct ShaderError
{
    core::string message;
    core::string file;
    int line = -1;
    int platform = 0;
    bool warning = false;

    bool operator==(const ShaderError& other) const
    {
        return message == other.message && file == other.file && line == other.line && platform == other.platform &&
               warning == other.warning;
    }
};

class ShaderErrors
{
public:
    // Adds (message, no file, line -1, platform, flag) unless an equal record is present.
    void AddError(const char* message, int platform, bool warning);
    const dynamic_array<ShaderError>& GetErrors() const { return m_Errors; }
    void Clear() { m_Errors.clear(); }

private:
    dynamic_array<ShaderError> m_Errors{kMemShader};
};
