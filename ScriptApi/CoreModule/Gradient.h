#pragma once
// The script class Gradient: a colour gradient owned by a native record made with the
// engine's defaults (two white keys, alpha 1, blending), compared by value through the
// engine and released when the object dies. Engine components read the record itself.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace NuvroEngine
{
class Gradient : public ScriptRuntime::Object
{
public:
    void ctor();
    ~Gradient() override;
    // Only an object of exactly this class can be equal.
    bool Equals(ScriptRuntime::Object* other);
    bool Equals(Gradient* other);
    int32_t GetHashCode() const;

    intptr_t m_Ptr;
};
} // namespace NuvroEngine
