// The event attribute wrapper against the runtime's own call: an owning wrapper hands its
// block back once whether it is disposed first or only finalised, and a lending one
// leaves the block to its owner. Compiled on its own: the engine's attribute class and
// the script wrapper share a name.

#include <gtest/gtest.h>

#include <cstdint>

#include "Modules/VFX/Bindings/VFXBindings.h"
#include "Modules/VFX/Public/VFXEventAttribute.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/VFXModule/VFXWrappers.h"

namespace
{
using ScriptAttribute = NuvroEngine::Experimental::VFX::VFXEventAttribute;
using ScriptRuntime::Ref;

Ref<ScriptAttribute> Wrap(::VFXEventAttribute* attribute, bool owner)
{
    Ref<ScriptAttribute> wrapper = ScriptRuntime::New<ScriptAttribute>();
    wrapper->m_Ptr = reinterpret_cast<intptr_t>(attribute);
    wrapper->m_Owner = owner;
    return wrapper;
}

TEST(VFXWrappersEngineCalls, OwnedEventAttributesAreDestroyedOnceAndLentOnesNever)
{
    ScriptRuntime::InitializeDomain("VFX engine call tests");
    RegisterVFXInternalCalls();

    Ref<ScriptAttribute> disposed = Wrap(::VFXEventAttribute::Create(kMemDefault), true);
    disposed->Dispose();
    EXPECT_EQ(0, disposed->m_Ptr);
    disposed->Dispose();
    disposed = nullptr;

    Ref<ScriptAttribute> dropped = Wrap(::VFXEventAttribute::Create(kMemDefault), true);
    dropped = nullptr;

    ::VFXEventAttribute* kept = ::VFXEventAttribute::Create(kMemDefault);
    Ref<ScriptAttribute> lent = Wrap(kept, false);
    lent->Dispose();
    lent = nullptr;
    EXPECT_NE(nullptr, kept->GetData());
    ::VFXEventAttribute::Destroy(kept, kMemDefault);
    ScriptRuntime::Shutdown();
}
} // namespace
