/*
 * Lets animation curves read and write light properties through accessors that the light class
 * supplies. Registration stores the accessors, builds a table with one getter and setter per
 * property, and hands the binding to the animation system. A curve value then passes through Set,
 * which converts it before it reaches the light. The binding, light type and accessors are
 * file-wide, so one binding exists at a time.
 */
#include "Runtime/Camera/LightAnimationBinding.h"

#include <algorithm>
#include <utility>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
LightAnimationBinding* s_Binding = nullptr;
const TypeRecord* s_LightType = nullptr;
LightAnimationAccess s_Access;

// Indexed by LightAnimatedProperty, so the order must follow the enum. A swapped pair would drive
// the wrong property without any compile error.
const char* const kPropertyNames[kLightAnimatedPropertyCount] = {
    "m_Color.r", "m_Color.g", "m_Color.b", "m_Color.a", "m_CookieSize", "m_DrawHalo", "m_Intensity",
    "m_Range", "m_Shadows.m_Strength", "m_Shadows.m_Bias", "m_Shadows.m_NormalBias", "m_Shadows.m_NearPlane", "m_SpotAngle", "m_ColorTemperature",
};

// The property is a template argument because the table stores plain function pointers, which
// cannot carry an index.
template<int Property>
float Get(Object* light)
{
    return s_Access.get != nullptr ? s_Access.get(light, LightAnimatedProperty(Property)) : 0.0f;
}

template<int Property>
void Set(Object* light, float value)
{
    if (s_Access.set == nullptr)
        return;
    // Halo compares against a small band around 0: 0.0005 is off, while 0.0011 and -0.5 are on.
    // Properties without a branch pass unchanged.
    if constexpr (Property == kLightDrawHalo)
        value = (value < -0.001f || value > 0.001f) ? 1.0f : 0.0f;
    else if constexpr (Property == kLightIntensity)
        value = std::max(value, 0.0f);
    else if constexpr (Property == kLightRange)
        value = value > 0.0f ? value : 0.0f;
    s_Access.set(light, LightAnimatedProperty(Property), value);
}

template<int... Properties>
void RegisterAll(GenericPropertyBindingT<16>& table, std::integer_sequence<int, Properties...>)
{
    const TypeRecord* floatType = GetCoreValueType("float");
    const TypeRecord* boolType = GetCoreValueType("bool");
    (table.RegisterProperty(kPropertyNames[Properties], Properties == kLightDrawHalo ? boolType : floatType, &Get<Properties>, &Set<Properties>, 0), ...);
}
} // namespace

LightAnimationBinding::LightAnimationBinding(const TypeRecord* lightType) : GenericPropertyBinding<16>(lightType)
{
    RegisterAll(Properties(), std::make_integer_sequence<int, kLightAnimatedPropertyCount>());
}

void RegisterLightAnimationBinding(const TypeRecord* lightType, const LightAnimationAccess& access)
{
    if (GetAnimationInterface() == nullptr || s_Binding != nullptr || lightType == nullptr)
        return;
    // Set before the binding is registered, so its getters and setters work from the first use. A
    // second call returns above and does not replace them.
    s_Access = access;
    s_LightType = lightType;
    s_Binding = NuvroNew<LightAnimationBinding>(kMemAnimation, lightType);
    KolvexAnimation::RegisterPropertyBinding(lightType, LightAnimationBinding::kBindingType, s_Binding);
}

void CleanupLightAnimationBinding()
{
    if (s_Binding == nullptr)
        return;
    // The animation system must not keep a binding that is about to be destroyed.
    KolvexAnimation::RegisterPropertyBinding(s_LightType, LightAnimationBinding::kBindingType, nullptr);
    NuvroDelete(s_Binding, kMemAnimation);
    s_Binding = nullptr;
    s_LightType = nullptr;
    s_Access = LightAnimationAccess();
}

LightAnimationBinding* GetLightAnimationBinding() { return s_Binding; }
