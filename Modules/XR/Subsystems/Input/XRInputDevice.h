#pragma once
// The input device an XR input plug-in describes: its definition (texts, role, typed
// features tagged with usages) and the packed state its values are written into.
//
// State layout: features take offsets in order; a feature larger than 3 bytes starts at
// the next multiple of 4; the buffer ends where the last feature ends.
// Feature bytes: 0 custom (its own size), 1 binary 1, 2 discrete 4, 3 axis 4, 4 2D axis 8,
// 5 3D axis 12, 6 rotation 16; any other type takes none.

#include <cstdint>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

enum NuvroXRInputFeatureType : int32_t
{
    kNuvroXRInputFeatureTypeCustom = 0,
    kNuvroXRInputFeatureTypeBinary = 1,
    kNuvroXRInputFeatureTypeDiscreteStates = 2,
    kNuvroXRInputFeatureTypeAxis1D = 3,
    kNuvroXRInputFeatureTypeAxis2D = 4,
    kNuvroXRInputFeatureTypeAxis3D = 5,
    kNuvroXRInputFeatureTypeRotation = 6,
    kNuvroXRInputFeatureTypeInvalid = -1,
};

enum NuvroXRInputDeviceRole : int32_t
{
    kNuvroXRInputDeviceRoleUnknown = -1,
    kNuvroXRInputDeviceRoleCount = 8,
};

inline constexpr uint32_t kXRInputInvalidFeatureIndex = 0xFFFFFFFFu;
inline constexpr uint32_t kXRInputNoCustomSize = 0xFFFFFFFFu;
inline constexpr uint32_t kXRInputMaxCustomFeatureSize = 128;
inline constexpr uint32_t kXRInputUsageSeed = 0x8f37154bu;

// The id every usage name is looked up by.
uint32_t XRInputUsageId(const char* name, size_t length);

struct XRInputFeatureUsage
{
    core::string name;
    uint32_t id = 0;
};

struct XRInputFeature
{
    core::string name;
    int32_t type = kNuvroXRInputFeatureTypeInvalid;
    dynamic_array<XRInputFeatureUsage> usages{kMemVR};
    uint32_t customSize = kXRInputNoCustomSize;
};

// Bytes a feature takes in the state buffer.
uint32_t XRInputFeatureStateSize(const XRInputFeature& feature);

// The table a plug-in fills a definition through; plug-ins never delete one.
class INuvroXRInputDeviceDefinition
{
public:
    virtual int32_t SetName(const char* name) = 0;
    virtual int32_t SetRole(int32_t role) = 0;
    virtual int32_t SetManufacturer(const char* manufacturer) = 0;
    virtual int32_t SetSerialNumber(const char* serialNumber) = 0;
    virtual uint32_t AddFeature(const char* name, int32_t type) = 0;
    virtual uint32_t AddCustomFeature(const char* name, uint32_t size) = 0;
    virtual uint32_t AddFeatureAndUsage(const char* name, int32_t type, const char* usage) = 0;
    virtual int32_t AddFeatureUsage(uint32_t featureIndex, const char* usage) = 0;

protected:
    ~INuvroXRInputDeviceDefinition() = default;
};

class NuvroXRInputDeviceDefinition final : public INuvroXRInputDeviceDefinition
{
public:
    int32_t SetName(const char* name) override;
    int32_t SetRole(int32_t role) override;
    int32_t SetManufacturer(const char* manufacturer) override;
    int32_t SetSerialNumber(const char* serialNumber) override;
    uint32_t AddFeature(const char* name, int32_t type) override;
    uint32_t AddCustomFeature(const char* name, uint32_t size) override;
    uint32_t AddFeatureAndUsage(const char* name, int32_t type, const char* usage) override;
    int32_t AddFeatureUsage(uint32_t featureIndex, const char* usage) override;

    core::string name;
    core::string manufacturer;
    core::string serialNumber;
    int32_t role = kNuvroXRInputDeviceRoleUnknown;
    uint64_t deviceHandle = 0;
    dynamic_array<XRInputFeature> features{kMemVR};
};

class XRInputDeviceState
{
public:
    XRInputDeviceState() = default;
    explicit XRInputDeviceState(const NuvroXRInputDeviceDefinition& definition);
    ~XRInputDeviceState();
    XRInputDeviceState(const XRInputDeviceState&) = delete;
    XRInputDeviceState& operator=(const XRInputDeviceState&) = delete;

    int32_t GetFeatureCount() const { return m_FeatureCount; }
    uint32_t GetFeatureOffset(uint32_t index) const { return m_Offsets[index]; }
    // Bytes of a feature: up to the next feature's offset, the last one up to the end.
    uint32_t GetFeatureSize(uint32_t index) const;
    uint32_t GetBufferSize() const { return m_BufferSize; }
    const uint8_t* GetBuffer() const { return m_Buffer; }
    uint8_t* GetFeatureBytes(uint32_t index) { return m_Buffer + m_Offsets[index]; }
    const uint8_t* GetFeatureBytes(uint32_t index) const { return m_Buffer + m_Offsets[index]; }

    // Readers over the definition the layout was made from: the first feature carrying the
    // usage (kXRInputInvalidFeatureIndex when none), a feature's type (the same invalid
    // value past the end), and one typed reader per feature type that copies the value
    // only for a feature of exactly its type and leaves the output alone otherwise.
    uint32_t FindFeatureByUsage(uint32_t usageId) const;
    uint32_t GetFeatureType(uint32_t index) const;
    bool TryGetBool(uint32_t index, bool& value) const;
    bool TryGetUInt(uint32_t index, uint32_t& value) const;
    bool TryGetFloat(uint32_t index, float& value) const;
    bool TryGetVector2(uint32_t index, Vector2f& value) const;
    bool TryGetVector3(uint32_t index, Vector3f& value) const;
    bool TryGetQuaternion(uint32_t index, Quaternionf& value) const;

private:
    const uint8_t* ReadableSlot(uint32_t index, int32_t type) const;

    const NuvroXRInputDeviceDefinition* m_Definition = nullptr;
    int32_t m_FeatureCount = 0;
    dynamic_array<uint32_t> m_Offsets{kMemVR};
    uint8_t* m_Buffer = nullptr;
    uint32_t m_BufferSize = 0;
};

// The state reads its feature types from the device's own definition, so a device stays
// where it was made.
struct XRInputDevice
{
    explicit XRInputDevice(const NuvroXRInputDeviceDefinition& source) : definition(source), state(definition) {}
    XRInputDevice(const XRInputDevice&) = delete;
    XRInputDevice& operator=(const XRInputDevice&) = delete;

    NuvroXRInputDeviceDefinition definition;
    XRInputDeviceState state;
};

// The interface entries that fill definitions and write states (their first argument
// may be null: that is an invalid call).
namespace XRInputEntries
{
int32_t SetName(INuvroXRInputDeviceDefinition* definition, const char* name);
int32_t SetRole(INuvroXRInputDeviceDefinition* definition, int32_t role);
int32_t SetManufacturer(INuvroXRInputDeviceDefinition* definition, const char* manufacturer);
int32_t SetSerialNumber(INuvroXRInputDeviceDefinition* definition, const char* serialNumber);
uint32_t AddFeature(INuvroXRInputDeviceDefinition* definition, const char* name, int32_t type);
uint32_t AddCustomFeature(INuvroXRInputDeviceDefinition* definition, const char* name, uint32_t size);
uint32_t AddFeatureAndUsage(INuvroXRInputDeviceDefinition* definition, const char* name, int32_t type, const char* usage);
int32_t AddFeatureUsage(INuvroXRInputDeviceDefinition* definition, uint32_t featureIndex, const char* usage);

int32_t SetFeatureBytes(XRInputDeviceState* state, uint32_t featureIndex, const void* data, uint32_t size);
int32_t SetBinary(XRInputDeviceState* state, uint32_t featureIndex, bool value);
int32_t SetDiscreteState(XRInputDeviceState* state, uint32_t featureIndex, uint32_t value);
int32_t SetAxis(XRInputDeviceState* state, uint32_t featureIndex, float value);
int32_t SetAxis2D(XRInputDeviceState* state, uint32_t featureIndex, float x, float y);
int32_t SetAxis3D(XRInputDeviceState* state, uint32_t featureIndex, float x, float y, float z);
int32_t SetRotation(XRInputDeviceState* state, uint32_t featureIndex, float x, float y, float z, float w);
}
