#pragma once
// Test support: the class of the script exception a piece of native code raises.

#include <string>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace ScriptRuntime
{
// The full class name of the script exception the body raises, or "" when it returns.
template<typename Body>
std::string ScriptExceptionRaisedBy(Body&& body)
{
    try
    {
        body();
    }
    catch (const ScriptException& exception)
    {
        return GetObjectClass(exception.GetException())->FullName();
    }
    return "";
}
} // namespace ScriptRuntime
