#include "Modules/XR/Subsystems/Input/XRInputDevice.h"

#include <cstdio>
#include <cstring>

#include <xxhash.h>

#include "Modules/XR/XRPluginTypes.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Texts from plug-ins are measured with a bound, so an unterminated one is never read
// past its 128th byte.
constexpr size_t kTextBound = 128;

bool IsValidText(const char* text)
{
    return text != nullptr && strnlen(text, kTextBound) < kTextBound;
}

int32_t StoreText(core::string& field, const char* text, const char* error)
{
    if (!IsValidText(text))
    {
        ErrorString(error);
        return kXRStatusInvalidArgument;
    }
    field = text;
    return kXRStatusSuccess;
}

uint32_t TypeStateSize(int32_t type)
{
    switch (type)
    {
        case kNuvroXRInputFeatureTypeBinary: return 1;
        case kNuvroXRInputFeatureTypeDiscreteStates: return 4;
        case kNuvroXRInputFeatureTypeAxis1D: return 4;
        case kNuvroXRInputFeatureTypeAxis2D: return 8;
        case kNuvroXRInputFeatureTypeAxis3D: return 12;
        case kNuvroXRInputFeatureTypeRotation: return 16;
        default: return 0;
    }
}

// A setter's target: the feature's bytes when the index is inside the state and the
// feature holds at least `needed` bytes, else null.
uint8_t* WritableFeature(XRInputDeviceState* state, uint32_t featureIndex, uint32_t needed)
{
    if (featureIndex >= static_cast<uint32_t>(state->GetFeatureCount()))
        return nullptr;
    const uint32_t size = state->GetFeatureSize(featureIndex);
    if (size == 0 || size < needed)
        return nullptr;
    return state->GetFeatureBytes(featureIndex);
}

int32_t WriteFloats(XRInputDeviceState* state, uint32_t featureIndex, const float* values, uint32_t count)
{
    if (state == nullptr)
        return kXRStatusInvalidArgument;
    uint8_t* bytes = WritableFeature(state, featureIndex, count * sizeof(float));
    if (bytes == nullptr)
        return kXRStatusInvalidArgument;
    std::memcpy(bytes, values, count * sizeof(float));
    return kXRStatusSuccess;
}
}

uint32_t XRInputUsageId(const char* name, size_t length)
{
    return XXH32(name, length, kXRInputUsageSeed);
}

uint32_t XRInputFeatureStateSize(const XRInputFeature& feature)
{
    if (feature.type == kNuvroXRInputFeatureTypeCustom)
        return feature.customSize == kXRInputNoCustomSize ? 0 : feature.customSize;
    return TypeStateSize(feature.type);
}

int32_t NuvroXRInputDeviceDefinition::SetName(const char* text)
{
    return StoreText(name, text, "XRInput Plugin SDK: XRInputDeviceDefinition::SetName Failed. deviceName was invalid.");
}

int32_t NuvroXRInputDeviceDefinition::SetRole(int32_t newRole)
{
    if (static_cast<uint32_t>(newRole) >= static_cast<uint32_t>(kNuvroXRInputDeviceRoleCount))
    {
        ErrorString("XRInput Plugin SDK: XRInputDeviceDefinition::SetRole Failed. deviceRole was out of range. See NuvroXRInputDeviceRole.");
        return kXRStatusInvalidArgument;
    }
    role = newRole;
    return kXRStatusSuccess;
}

int32_t NuvroXRInputDeviceDefinition::SetManufacturer(const char* text)
{
    return StoreText(manufacturer, text, "XRInput Plugin SDK: XRInputDeviceDefinition::SetManufacturer Failed. manufacturer was invalid.");
}

int32_t NuvroXRInputDeviceDefinition::SetSerialNumber(const char* text)
{
    return StoreText(serialNumber, text, "XRInput Plugin SDK: XRInputDeviceDefinition::SetSerialNumber Failed. serialNumber was invalid.");
}

uint32_t NuvroXRInputDeviceDefinition::AddFeature(const char* featureName, int32_t type)
{
    if (type == kNuvroXRInputFeatureTypeInvalid)
    {
        ErrorString("XRInput Plugin SDK: XRInputDeviceDefinition::AddFeature Failed.  featureType was out of range. See NuvroXRInputFeatureType.");
        return kXRInputInvalidFeatureIndex;
    }
    if (!IsValidText(featureName))
    {
        ErrorString("XRInput Plugin SDK: XRInputDeviceDefinition::AddFeature Failed. The name was invalid.");
        return kXRInputInvalidFeatureIndex;
    }
    XRInputFeature& feature = features.emplace_back();
    feature.name = featureName;
    feature.type = type;
    feature.customSize = kXRInputNoCustomSize;
    return static_cast<uint32_t>(features.size() - 1);
}

uint32_t NuvroXRInputDeviceDefinition::AddCustomFeature(const char* featureName, uint32_t size)
{
    if (size > kXRInputMaxCustomFeatureSize)
    {
        char message[160];
        std::snprintf(message, sizeof(message), "XRInput Plugin SDK: XRInputDeviceDefinition::AddCustomFeature Failed.  Size was too big, max size is %i bytes.", static_cast<int>(kXRInputMaxCustomFeatureSize));
        ErrorString(message);
        return kXRInputInvalidFeatureIndex;
    }
    if (!IsValidText(featureName))
    {
        ErrorString("XRInput Plugin SDK: XRInputDeviceDefinition::AddCustomFeature Failed. The name was invalid.");
        return kXRInputInvalidFeatureIndex;
    }
    XRInputFeature& feature = features.emplace_back();
    feature.name = featureName;
    feature.type = kNuvroXRInputFeatureTypeCustom;
    feature.customSize = size;
    return static_cast<uint32_t>(features.size() - 1);
}

uint32_t NuvroXRInputDeviceDefinition::AddFeatureAndUsage(const char* featureName, int32_t type, const char* usage)
{
    const uint32_t index = AddFeature(featureName, type);
    if (index != kXRInputInvalidFeatureIndex)
        AddFeatureUsage(index, usage);
    return index;
}

int32_t NuvroXRInputDeviceDefinition::AddFeatureUsage(uint32_t featureIndex, const char* usage)
{
    // A usage name is bounded like every plug-in text, so it is never read unterminated.
    if (featureIndex >= features.size() || !IsValidText(usage))
        return kXRStatusInvalidArgument;
    XRInputFeatureUsage& entry = features[featureIndex].usages.emplace_back();
    entry.name = usage;
    entry.id = XRInputUsageId(usage, std::strlen(usage));
    return kXRStatusSuccess;
}

XRInputDeviceState::XRInputDeviceState(const NuvroXRInputDeviceDefinition& definition)
    : m_Definition(&definition)
{
    m_FeatureCount = static_cast<int32_t>(definition.features.size());
    m_Offsets.resize_uninitialized(definition.features.size());
    uint32_t end = 0;
    for (size_t i = 0; i < definition.features.size(); ++i)
    {
        const uint32_t size = XRInputFeatureStateSize(definition.features[i]);
        if (size > 3)
            end = (end + 3u) & ~3u;
        m_Offsets[i] = end;
        end += size;
    }
    m_BufferSize = end;
    if (m_BufferSize > 0)
    {
        m_Buffer = static_cast<uint8_t*>(NUVRO_MALLOC_ALIGNED(kMemVR, m_BufferSize, 16));
        std::memset(m_Buffer, 0, m_BufferSize);
    }
}

XRInputDeviceState::~XRInputDeviceState()
{
    if (m_Buffer != nullptr)
        NUVRO_FREE(kMemVR, m_Buffer);
}

uint32_t XRInputDeviceState::GetFeatureSize(uint32_t index) const
{
    const uint32_t next = index + 1 < static_cast<uint32_t>(m_FeatureCount) ? m_Offsets[index + 1] : m_BufferSize;
    return next - m_Offsets[index];
}

uint32_t XRInputDeviceState::FindFeatureByUsage(uint32_t usageId) const
{
    if (m_Definition == nullptr)
        return kXRInputInvalidFeatureIndex;
    for (size_t i = 0; i < m_Definition->features.size(); ++i)
    {
        for (const XRInputFeatureUsage& usage : m_Definition->features[i].usages)
        {
            if (usage.id == usageId)
                return static_cast<uint32_t>(i);
        }
    }
    return kXRInputInvalidFeatureIndex;
}

uint32_t XRInputDeviceState::GetFeatureType(uint32_t index) const
{
    if (m_Definition == nullptr || index >= m_Definition->features.size())
        return kXRInputInvalidFeatureIndex;
    return static_cast<uint32_t>(m_Definition->features[index].type);
}

const uint8_t* XRInputDeviceState::ReadableSlot(uint32_t index, int32_t type) const
{
    if (m_Definition == nullptr || index >= m_Definition->features.size())
        return nullptr;
    if (m_Definition->features[index].type != type)
        return nullptr;
    if (index >= static_cast<uint32_t>(m_FeatureCount) || m_Buffer == nullptr)
        return nullptr;
    return m_Buffer + m_Offsets[index];
}

bool XRInputDeviceState::TryGetBool(uint32_t index, bool& value) const
{
    const uint8_t* slot = ReadableSlot(index, kNuvroXRInputFeatureTypeBinary);
    if (slot == nullptr)
        return false;
    value = *slot != 0;
    return true;
}

bool XRInputDeviceState::TryGetUInt(uint32_t index, uint32_t& value) const
{
    const uint8_t* slot = ReadableSlot(index, kNuvroXRInputFeatureTypeDiscreteStates);
    if (slot == nullptr)
        return false;
    std::memcpy(&value, slot, sizeof(value));
    return true;
}

bool XRInputDeviceState::TryGetFloat(uint32_t index, float& value) const
{
    const uint8_t* slot = ReadableSlot(index, kNuvroXRInputFeatureTypeAxis1D);
    if (slot == nullptr)
        return false;
    std::memcpy(&value, slot, sizeof(value));
    return true;
}

bool XRInputDeviceState::TryGetVector2(uint32_t index, Vector2f& value) const
{
    const uint8_t* slot = ReadableSlot(index, kNuvroXRInputFeatureTypeAxis2D);
    if (slot == nullptr)
        return false;
    float floats[2];
    std::memcpy(floats, slot, sizeof(floats));
    value.x = floats[0];
    value.y = floats[1];
    return true;
}

bool XRInputDeviceState::TryGetVector3(uint32_t index, Vector3f& value) const
{
    const uint8_t* slot = ReadableSlot(index, kNuvroXRInputFeatureTypeAxis3D);
    if (slot == nullptr)
        return false;
    float floats[3];
    std::memcpy(floats, slot, sizeof(floats));
    value.x = floats[0];
    value.y = floats[1];
    value.z = floats[2];
    return true;
}

bool XRInputDeviceState::TryGetQuaternion(uint32_t index, Quaternionf& value) const
{
    const uint8_t* slot = ReadableSlot(index, kNuvroXRInputFeatureTypeRotation);
    if (slot == nullptr)
        return false;
    float floats[4];
    std::memcpy(floats, slot, sizeof(floats));
    value.x = floats[0];
    value.y = floats[1];
    value.z = floats[2];
    value.w = floats[3];
    return true;
}

namespace XRInputEntries
{
int32_t SetName(INuvroXRInputDeviceDefinition* definition, const char* name)
{
    return definition == nullptr ? kXRStatusInvalidArgument : definition->SetName(name);
}

int32_t SetRole(INuvroXRInputDeviceDefinition* definition, int32_t role)
{
    return definition == nullptr ? kXRStatusInvalidArgument : definition->SetRole(role);
}

int32_t SetManufacturer(INuvroXRInputDeviceDefinition* definition, const char* manufacturer)
{
    return definition == nullptr ? kXRStatusInvalidArgument : definition->SetManufacturer(manufacturer);
}

int32_t SetSerialNumber(INuvroXRInputDeviceDefinition* definition, const char* serialNumber)
{
    return definition == nullptr ? kXRStatusInvalidArgument : definition->SetSerialNumber(serialNumber);
}

uint32_t AddFeature(INuvroXRInputDeviceDefinition* definition, const char* name, int32_t type)
{
    return definition == nullptr ? kXRInputInvalidFeatureIndex : definition->AddFeature(name, type);
}

uint32_t AddCustomFeature(INuvroXRInputDeviceDefinition* definition, const char* name, uint32_t size)
{
    return definition == nullptr ? kXRInputInvalidFeatureIndex : definition->AddCustomFeature(name, size);
}

uint32_t AddFeatureAndUsage(INuvroXRInputDeviceDefinition* definition, const char* name, int32_t type, const char* usage)
{
    return definition == nullptr ? kXRInputInvalidFeatureIndex : definition->AddFeatureAndUsage(name, type, usage);
}

int32_t AddFeatureUsage(INuvroXRInputDeviceDefinition* definition, uint32_t featureIndex, const char* usage)
{
    return definition == nullptr ? kXRStatusInvalidArgument : definition->AddFeatureUsage(featureIndex, usage);
}

int32_t SetFeatureBytes(XRInputDeviceState* state, uint32_t featureIndex, const void* data, uint32_t size)
{
    if (state == nullptr)
        return kXRStatusInvalidArgument;
    if (featureIndex >= static_cast<uint32_t>(state->GetFeatureCount()) || size != state->GetFeatureSize(featureIndex))
        return kXRStatusFailure;
    if (size > 0)
        std::memcpy(state->GetFeatureBytes(featureIndex), data, size);
    return kXRStatusSuccess;
}

int32_t SetBinary(XRInputDeviceState* state, uint32_t featureIndex, bool value)
{
    if (state == nullptr)
        return kXRStatusInvalidArgument;
    uint8_t* bytes = WritableFeature(state, featureIndex, 1);
    if (bytes == nullptr)
        return kXRStatusInvalidArgument;
    *bytes = value ? 1 : 0;
    return kXRStatusSuccess;
}

int32_t SetDiscreteState(XRInputDeviceState* state, uint32_t featureIndex, uint32_t value)
{
    if (state == nullptr)
        return kXRStatusInvalidArgument;
    uint8_t* bytes = WritableFeature(state, featureIndex, 4);
    if (bytes == nullptr)
        return kXRStatusInvalidArgument;
    std::memcpy(bytes, &value, sizeof(value));
    return kXRStatusSuccess;
}

int32_t SetAxis(XRInputDeviceState* state, uint32_t featureIndex, float value)
{
    return WriteFloats(state, featureIndex, &value, 1);
}

int32_t SetAxis2D(XRInputDeviceState* state, uint32_t featureIndex, float x, float y)
{
    const float values[] = {x, y};
    return WriteFloats(state, featureIndex, values, 2);
}

int32_t SetAxis3D(XRInputDeviceState* state, uint32_t featureIndex, float x, float y, float z)
{
    const float values[] = {x, y, z};
    return WriteFloats(state, featureIndex, values, 3);
}

int32_t SetRotation(XRInputDeviceState* state, uint32_t featureIndex, float x, float y, float z, float w)
{
    const float values[] = {x, y, z, w};
    return WriteFloats(state, featureIndex, values, 4);
}
}
