#pragma once
// The constructed classes of C++ class templates that stand for script generics: the
// runtime makes the constructed class of a generic definition over the argument classes,
// and the template gives it its C++ size, construction and reference traversal.

#include <cstdint>
#include <vector>

#include "Platform/ScriptRuntime/ScriptMetadata.h"

namespace ScriptRuntime
{
// Null when the definition or an argument class is missing. A constructed class can be
// made, so it is not abstract even where its definition is.
Class* InflateTemplateClass(Class* definition, const std::vector<Class*>& arguments, uint32_t instanceSize, ConstructFunction construct,
                            TraverseFunction traverse);
} // namespace ScriptRuntime
