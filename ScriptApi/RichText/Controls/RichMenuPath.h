#pragma once
// A component-menu path the script registration keeps until the attribute is made.

#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace RichText
{
struct MenuPath
{
    const char* path;
    operator ScriptRuntime::Ref<System::String>() const { return System::String::New(path); }
};
} // namespace RichText
