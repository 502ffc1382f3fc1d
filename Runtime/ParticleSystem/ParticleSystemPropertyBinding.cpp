#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"

#include <algorithm>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/Utilities/CRC32.h"

namespace
{
ParticleSystemPropertyBinding* s_ParticleBinding = nullptr;

bool IsSwitchOn(float value)
{
    return value < -0.001f || value > 0.001f;
}

float AtLeast(float value, float low)
{
    return value > low ? value : low;
}

float ClampTo(float value, float low, float high)
{
    return value >= low ? (value <= high ? value : high) : low;
}

// Both scalars of a curve into [low, high], then the optimized form rebuilt.
void ClampCurve(MinMaxCurve& curve, float low, float high)
{
    curve.scalar = ClampTo(curve.scalar, low, high);
    curve.SetMinScalar(ClampTo(curve.minScalar, low, high));
}

void ClampRange(Vector2f& range)
{
    range.x = AtLeast(range.x, 0.0f);
    range.y = AtLeast(range.y, 0.0f);
}
} // namespace

// Rows are written as (name, switch, getter over `m`, setter over `m` and `v`) with `m`
// the system's module set.
#define NUVRO_ROW(name, isSwitch, getExpression, setStatement)                              \
    {                                                                                       \
        name, isSwitch, [](const ParticleSystem& s) -> float {                              \
            const ParticleSystemModuleSet& m = s.GetModules();                              \
            return (getExpression);                                                         \
        },                                                                                  \
            [](ParticleSystem& s, float v) {                                                \
                ParticleSystemModuleSet& m = s.GetModules();                                \
                (void)v;                                                                    \
                setStatement;                                                               \
            }                                                                               \
    }
#define NUVRO_SWITCH_ROW(name, member) NUVRO_ROW(name, true, m.member ? 1.0f : 0.0f, m.member = IsSwitchOn(v))
#define NUVRO_FLOAT_ROW(name, member) NUVRO_ROW(name, false, m.member, m.member = v)
#define NUVRO_CURVE_ROWS(name, curve)                                                           \
    NUVRO_ROW(name ".scalar", false, m.curve.GetScalar(), m.curve.SetScalar(v)),               \
        NUVRO_ROW(name ".minScalar", false, m.curve.GetMinScalar(), m.curve.SetMinScalar(v))
#define NUVRO_CLAMPED_CURVE_ROWS(name, curve, low, high)                                                          \
    NUVRO_ROW(name ".scalar", false, m.curve.GetScalar(), (m.curve.scalar = v, ClampCurve(m.curve, low, high))), \
        NUVRO_ROW(name ".minScalar", false, m.curve.GetMinScalar(), (m.curve.minScalar = v, ClampCurve(m.curve, low, high)))
#define NUVRO_COLOR_ROWS(name, color)                                                                         \
    NUVRO_FLOAT_ROW(name ".r", color.r), NUVRO_FLOAT_ROW(name ".g", color.g), NUVRO_FLOAT_ROW(name ".b", color.b), \
        NUVRO_FLOAT_ROW(name ".a", color.a)
#define NUVRO_RANGE_ROWS(name, range)                                   \
    NUVRO_ROW(name ".x", false, m.range.x, (m.range.x = v, ClampRange(m.range))), \
        NUVRO_ROW(name ".y", false, m.range.y, (m.range.y = v, ClampRange(m.range)))

namespace
{
const ParticleSystemPropertyRow kColorBySpeedRows[] = {
    NUVRO_SWITCH_ROW("ColorBySpeedModule.enabled", colorBySpeed.enabled),
    NUVRO_COLOR_ROWS("ColorBySpeedModule.gradient.minColor", colorBySpeed.gradient.minColor),
    NUVRO_COLOR_ROWS("ColorBySpeedModule.gradient.maxColor", colorBySpeed.gradient.maxColor),
    NUVRO_RANGE_ROWS("ColorBySpeedModule.range", colorBySpeed.range),
};

const ParticleSystemPropertyRow kCustomDataRows[] = {
    NUVRO_SWITCH_ROW("CustomDataModule.enabled", customData.enabled),
    NUVRO_CURVE_ROWS("CustomDataModule.vector0_0", customData.vectors[0][0]),
    NUVRO_CURVE_ROWS("CustomDataModule.vector0_1", customData.vectors[0][1]),
    NUVRO_CURVE_ROWS("CustomDataModule.vector0_2", customData.vectors[0][2]),
    NUVRO_CURVE_ROWS("CustomDataModule.vector0_3", customData.vectors[0][3]),
    NUVRO_CURVE_ROWS("CustomDataModule.vector1_0", customData.vectors[1][0]),
    NUVRO_CURVE_ROWS("CustomDataModule.vector1_1", customData.vectors[1][1]),
    NUVRO_CURVE_ROWS("CustomDataModule.vector1_2", customData.vectors[1][2]),
    NUVRO_CURVE_ROWS("CustomDataModule.vector1_3", customData.vectors[1][3]),
    NUVRO_COLOR_ROWS("CustomDataModule.color0.minColor", customData.colors[0].minColor),
    NUVRO_COLOR_ROWS("CustomDataModule.color0.maxColor", customData.colors[0].maxColor),
    NUVRO_COLOR_ROWS("CustomDataModule.color1.minColor", customData.colors[1].minColor),
    NUVRO_COLOR_ROWS("CustomDataModule.color1.maxColor", customData.colors[1].maxColor),
};

const ParticleSystemPropertyRow kSizeRows[] = {
    NUVRO_SWITCH_ROW("SizeModule.enabled", size.enabled),
    NUVRO_CURVE_ROWS("SizeModule.curve", size.curve),
    NUVRO_CURVE_ROWS("SizeModule.y", size.y),
    NUVRO_CURVE_ROWS("SizeModule.z", size.z),
};

const ParticleSystemPropertyRow kUVRows[] = {
    NUVRO_SWITCH_ROW("UVModule.enabled", uv.enabled),
    NUVRO_CLAMPED_CURVE_ROWS("UVModule.frameOverTime", uv.frameOverTime, 0.0f, 0.9999f),
    NUVRO_CLAMPED_CURVE_ROWS("UVModule.startFrame", uv.startFrame, 0.0f, 0.9999f),
    NUVRO_ROW("UVModule.fps", false, m.uv.fps, m.uv.fps = ClampTo(v, 0.0001f, 100000.0f)),
    NUVRO_RANGE_ROWS("UVModule.speedRange", uv.speedRange),
};

const ParticleSystemPropertyRow kVelocityRows[] = {
    NUVRO_SWITCH_ROW("VelocityModule.enabled", velocity.enabled),
    NUVRO_CURVE_ROWS("VelocityModule.x", velocity.x),
    NUVRO_CURVE_ROWS("VelocityModule.y", velocity.y),
    NUVRO_CURVE_ROWS("VelocityModule.z", velocity.z),
    NUVRO_CURVE_ROWS("VelocityModule.orbitalX", velocity.orbitalX),
    NUVRO_CURVE_ROWS("VelocityModule.orbitalY", velocity.orbitalY),
    NUVRO_CURVE_ROWS("VelocityModule.orbitalZ", velocity.orbitalZ),
    NUVRO_CURVE_ROWS("VelocityModule.orbitalOffsetX", velocity.orbitalOffsetX),
    NUVRO_CURVE_ROWS("VelocityModule.orbitalOffsetY", velocity.orbitalOffsetY),
    NUVRO_CURVE_ROWS("VelocityModule.orbitalOffsetZ", velocity.orbitalOffsetZ),
    NUVRO_CURVE_ROWS("VelocityModule.radial", velocity.radial),
    NUVRO_CURVE_ROWS("VelocityModule.speedModifier", velocity.speedModifier),
};

const ParticleSystemPropertyRow kCollisionRows[] = {
    NUVRO_SWITCH_ROW("CollisionModule.enabled", collision.enabled),
    NUVRO_CLAMPED_CURVE_ROWS("CollisionModule.m_Dampen", collision.m_Dampen, 0.0f, 1.0f),
    NUVRO_CLAMPED_CURVE_ROWS("CollisionModule.m_Bounce", collision.m_Bounce, 0.0f, 2.0f),
    NUVRO_CLAMPED_CURVE_ROWS("CollisionModule.m_EnergyLossOnCollision", collision.m_EnergyLossOnCollision, 0.0f, 1.0f),
    NUVRO_ROW("CollisionModule.minKillSpeed", false, m.collision.minKillSpeed, m.collision.minKillSpeed = AtLeast(v, 0.0f)),
    NUVRO_ROW("CollisionModule.maxKillSpeed", false, m.collision.maxKillSpeed, m.collision.maxKillSpeed = AtLeast(v, 0.0f)),
    NUVRO_SWITCH_ROW("CollisionModule.collidesWithDynamic", collision.collidesWithDynamic),
    NUVRO_ROW("CollisionModule.radiusScale", false, m.collision.radiusScale, m.collision.radiusScale = AtLeast(v, 0.0001f)),
    NUVRO_ROW("CollisionModule.colliderForce", false, m.collision.colliderForce, m.collision.colliderForce = AtLeast(v, 0.0f)),
};

const ParticleSystemPropertyRow kRotationBySpeedRows[] = {
    NUVRO_SWITCH_ROW("RotationBySpeedModule.enabled", rotationBySpeed.enabled),
    NUVRO_CURVE_ROWS("RotationBySpeedModule.x", rotationBySpeed.x),
    NUVRO_CURVE_ROWS("RotationBySpeedModule.y", rotationBySpeed.y),
    NUVRO_CURVE_ROWS("RotationBySpeedModule.curve", rotationBySpeed.curve),
    NUVRO_RANGE_ROWS("RotationBySpeedModule.range", rotationBySpeed.range),
};
} // namespace

#undef NUVRO_RANGE_ROWS
#undef NUVRO_COLOR_ROWS
#undef NUVRO_CLAMPED_CURVE_ROWS
#undef NUVRO_CURVE_ROWS
#undef NUVRO_FLOAT_ROW
#undef NUVRO_SWITCH_ROW
#undef NUVRO_ROW

int32_t ParticleSystemPropertyKey(const char* name)
{
    return static_cast<int32_t>(CRC32::ComputeText(name));
}

void ParticleSystemModuleRowBindings::RegisterProperties(std::vector<ParticleSystemPropertyEntry>& entries) const
{
    const TypeRecord* floatType = GetCoreValueType("float");
    const TypeRecord* boolType = GetCoreValueType("bool");
    for (int32_t i = 0; i < m_Count; ++i)
        entries.push_back({ParticleSystemPropertyKey(m_Rows[i].name), this, m_Rows[i].isSwitch ? boolType : floatType, i});
}

float ParticleSystemModuleRowBindings::GetFloatValue(const ParticleSystem& system, int32_t index) const
{
    return index >= 0 && index < m_Count ? m_Rows[index].get(system) : 0.0f;
}

void ParticleSystemModuleRowBindings::SetFloatValue(ParticleSystem& system, int32_t index, float value) const
{
    ParticleSystem::CompletePendingUpdate(&system, m_SyncAll);
    if (index >= 0 && index < m_Count)
        m_Rows[index].set(system, value);
}

#define NUVRO_DEFINE_MODULE_BINDINGS(Name, rows, syncAll) \
    Name::Name() : ParticleSystemModuleRowBindings(rows, static_cast<int32_t>(std::size(rows)), syncAll) {}
// The values of these modules are bound by the modules' own rows, added with their behaviour.
#define NUVRO_DEFINE_EMPTY_MODULE_BINDINGS(Name) \
    Name::Name() : ParticleSystemModuleRowBindings(nullptr, 0, false) {}

NUVRO_DEFINE_MODULE_BINDINGS(ColorBySpeedModulePropertyBindings, kColorBySpeedRows, true)
NUVRO_DEFINE_MODULE_BINDINGS(CustomDataModulePropertyBindings, kCustomDataRows, false)
NUVRO_DEFINE_MODULE_BINDINGS(SizeModulePropertyBindings, kSizeRows, false)
NUVRO_DEFINE_MODULE_BINDINGS(UVModulePropertyBindings, kUVRows, true)
NUVRO_DEFINE_MODULE_BINDINGS(VelocityModulePropertyBindings, kVelocityRows, false)
NUVRO_DEFINE_MODULE_BINDINGS(CollisionModulePropertyBindings, kCollisionRows, false)
NUVRO_DEFINE_MODULE_BINDINGS(RotationBySpeedModulePropertyBindings, kRotationBySpeedRows, false)
NUVRO_DEFINE_EMPTY_MODULE_BINDINGS(ClampVelocityModulePropertyBindings)
NUVRO_DEFINE_EMPTY_MODULE_BINDINGS(ColorModulePropertyBindings)
NUVRO_DEFINE_EMPTY_MODULE_BINDINGS(ExternalForcesModulePropertyBindings)
NUVRO_DEFINE_EMPTY_MODULE_BINDINGS(EmissionModulePropertyBindings)
NUVRO_DEFINE_EMPTY_MODULE_BINDINGS(ForceModulePropertyBindings)
NUVRO_DEFINE_EMPTY_MODULE_BINDINGS(InheritVelocityModulePropertyBindings)
NUVRO_DEFINE_EMPTY_MODULE_BINDINGS(InitialModulePropertyBindings)
NUVRO_DEFINE_EMPTY_MODULE_BINDINGS(LightsModulePropertyBindings)
NUVRO_DEFINE_EMPTY_MODULE_BINDINGS(NoiseModulePropertyBindings)
NUVRO_DEFINE_EMPTY_MODULE_BINDINGS(RotationModulePropertyBindings)
NUVRO_DEFINE_EMPTY_MODULE_BINDINGS(ShapeModulePropertyBindings)
NUVRO_DEFINE_EMPTY_MODULE_BINDINGS(SizeBySpeedModulePropertyBindings)
NUVRO_DEFINE_EMPTY_MODULE_BINDINGS(TrailModulePropertyBindings)
NUVRO_DEFINE_EMPTY_MODULE_BINDINGS(TriggerModulePropertyBindings)
#undef NUVRO_DEFINE_EMPTY_MODULE_BINDINGS
#undef NUVRO_DEFINE_MODULE_BINDINGS

ParticleSystemPropertyBinding::ParticleSystemPropertyBinding()
{
    const IParticleSystemModulePropertyBindings* modules[] = {&m_ClampVelocity, &m_Collision, &m_ColorBySpeed, &m_Color,
        &m_CustomData, &m_ExternalForces, &m_Emission, &m_Force, &m_InheritVelocity, &m_Initial, &m_Lights, &m_Noise,
        &m_RotationBySpeed, &m_Rotation, &m_Shape, &m_SizeBySpeed, &m_Size, &m_Trail, &m_Trigger, &m_UV, &m_Velocity};
    for (const IParticleSystemModulePropertyBindings* module : modules)
        module->RegisterProperties(m_Entries);
    m_Valid = SortEntries(m_Entries);
    if (!m_Valid)
        m_Entries.clear();
}

bool ParticleSystemPropertyBinding::SortEntries(std::vector<ParticleSystemPropertyEntry>& entries)
{
    std::sort(entries.begin(), entries.end(),
              [](const ParticleSystemPropertyEntry& a, const ParticleSystemPropertyEntry& b) { return a.key < b.key; });
    for (size_t i = 1; i < entries.size(); ++i)
    {
        if (entries[i].key == entries[i - 1].key)
        {
            ErrorString("Two particle system properties share one binding key");
            return false;
        }
    }
    return true;
}

const ParticleSystemPropertyEntry* ParticleSystemPropertyBinding::Find(int32_t key) const
{
    auto found = std::lower_bound(m_Entries.begin(), m_Entries.end(), key,
                                  [](const ParticleSystemPropertyEntry& entry, int32_t wanted) { return entry.key < wanted; });
    return found != m_Entries.end() && found->key == key ? &*found : nullptr;
}

ParticleSystem* ParticleSystemPropertyBinding::Target(const KolvexAnimation::BoundCurveRecord& record) const
{
    Object* target = record.target;
    return target != nullptr && target->IsDerivedFrom(ParticleSystem::GetTypeStatic()) ? static_cast<ParticleSystem*>(target)
                                                                                        : nullptr;
}

float ParticleSystemPropertyBinding::GetFloatValue(const KolvexAnimation::BoundCurveRecord& record) const
{
    const ParticleSystemPropertyEntry* entry = Find(record.propertyIndex);
    ParticleSystem* system = Target(record);
    return entry != nullptr && system != nullptr ? entry->module->GetFloatValue(*system, entry->index) : 0.0f;
}

void ParticleSystemPropertyBinding::SetFloatValue(const KolvexAnimation::BoundCurveRecord& record, float value) const
{
    const ParticleSystemPropertyEntry* entry = Find(record.propertyIndex);
    ParticleSystem* system = Target(record);
    if (entry != nullptr && system != nullptr)
        entry->module->SetFloatValue(*system, entry->index, value);
}

void ParticleSystemPropertyBinding::SetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord&, int32_t) const {}

int32_t ParticleSystemPropertyBinding::GetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord&) const
{
    return 0;
}

bool ParticleSystemPropertyBinding::GenerateBinding(const char* attribute, bool, KolvexAnimation::BoundCurveRecord& record) const
{
    const int32_t key = ParticleSystemPropertyKey(attribute);
    record.attributeHash = static_cast<uint32_t>(key);
    const ParticleSystemPropertyEntry* entry = Find(key);
    return entry != nullptr && entry->valueType != nullptr;
}

const TypeRecord* ParticleSystemPropertyBinding::GetBoundValue(Object*, const KolvexAnimation::BoundCurveRecord& record,
                                                               int32_t& index) const
{
    if (record.isObjectReference)
        return nullptr;
    const int32_t key = static_cast<int32_t>(record.attributeHash);
    index = key;
    const ParticleSystemPropertyEntry* entry = Find(key);
    return entry != nullptr ? entry->valueType : nullptr;
}

core::string ParticleSystemPropertyBinding::GetSerializedPropertyName(const KolvexAnimation::BoundCurveRecord&) const
{
    return core::string();
}

core::string ParticleSystemPropertyBinding::GetAttributeName(const KolvexAnimation::BoundCurveRecord&) const
{
    return core::string();
}

void RegisterParticleSystemPropertyBinding()
{
    if (GetAnimationInterface() == nullptr || s_ParticleBinding != nullptr)
        return;
    s_ParticleBinding = NuvroNew<ParticleSystemPropertyBinding>(kMemParticles);
    KolvexAnimation::RegisterPropertyBinding(ParticleSystem::GetTypeStatic(), ParticleSystemPropertyBinding::kBindingType,
                                             s_ParticleBinding);
}

void UnregisterParticleSystemPropertyBinding()
{
    if (s_ParticleBinding == nullptr)
        return;
    KolvexAnimation::RegisterPropertyBinding(ParticleSystem::GetTypeStatic(), ParticleSystemPropertyBinding::kBindingType, nullptr);
    NuvroDelete(s_ParticleBinding, kMemParticles);
    s_ParticleBinding = nullptr;
}

ParticleSystemPropertyBinding* GetParticleSystemPropertyBinding()
{
    return s_ParticleBinding;
}
