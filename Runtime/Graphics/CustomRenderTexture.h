#pragma once
// CustomRenderTexture: a render texture whose contents a material produces. It is
// initialised from a colour, a texture or an initialisation material and then updated by
// drawing update zones (rectangles or boxes with a rotation and a shader pass) with its
// material, once, on request or every frame. The custom render texture manager
// (CustomRenderTextureManager.h) schedules and draws it; this class keeps what the manager
// consumes: the zone arrays and update commands rebuilt from the zones, the second buffer
// of a double-buffered texture, the change detection of its materials and the
// dependencies between custom render textures.
//
// Serialized part (after the RenderTexture fields): m_Material, m_InitSource,
// m_InitMaterial, m_InitColor, m_InitTexture, m_UpdateMode, m_InitializationMode,
// m_UpdateZoneSpace, m_CurrentUpdateZoneSpace, m_UpdateZones (vector of UpdateZoneInfo:
// updateZoneCenter, updateZoneSize (Vector3f), rotation, passIndex, needSwap, aligned),
// aligned, m_UpdatePeriod, aligned, m_ShaderPass, m_CubemapFaceMask, m_DoubleBuffered,
// aligned, m_WrapUpdateZones, aligned.
//
// Materials are reached through CustomRenderTextureMaterialFunctions, which the material
// layer installs; without them no material resolves.

#include <cstdint>
#include <set>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/CustomRenderTextureManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

struct UpdateZoneInfo
{
    Vector3f updateZoneCenter{0.5f, 0.5f, 0.5f};
    Vector3f updateZoneSize{1.0f, 1.0f, 1.0f};
    float rotation = 0.0f;
    int32_t passIndex = -1; // -1: m_ShaderPass
    bool needSwap = false;
};

// A batch of consecutive zones drawn with one pass: at most 16, and a zone that needs the
// second buffer copied first always starts one.
struct CustomRenderTextureUpdateCommand
{
    int32_t passIndex;
    int32_t zoneCount;
    uint8_t swap;
};

struct CustomRenderTextureMaterialFunctions
{
    bool (*isMaterial)(Object& object) = nullptr;
    // The material's content hash (its shader, keywords and saved values).
    uint32_t (*contentHash)(Object& material) = nullptr;
    // The instance IDs of the textures the material's properties hold, built first when
    // they are not.
    void (*collectTextures)(Object& material, std::vector<int32_t>& out) = nullptr;
    const char* (*name)(Object& material) = nullptr;
    bool (*usesGrabPass)(Object& material) = nullptr;
};
void SetCustomRenderTextureMaterialFunctions(const CustomRenderTextureMaterialFunctions& functions);
const CustomRenderTextureMaterialFunctions& GetCustomRenderTextureMaterialFunctions();

class CustomRenderTexture : public RenderTexture
{
public:
    typedef RenderTexture Super;

    enum UpdateZoneSpace : int32_t
    {
        kZoneSpaceNormalized = 0,
        kZoneSpacePixel = 1,
    };
    static constexpr int kMaxZonesPerCommand = 16;

    CustomRenderTexture(MemLabelId label, int creationMode);
    ~CustomRenderTexture() override;

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    NUVRO_DECLARE_FIELD_TRANSFERS;

    void CleanupBeforeDestroy() override;
    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;

    // One frame's preparation: the elapsed time grows, the texture is created, dirty zones
    // are rebuilt, the second buffer follows the descriptor and a changed material
    // records the dependencies again and asks for one update.
    void PrepareFrame(float deltaTime);
    void RequestUpdate(int count);
    void RequestInitialize();
    bool HasInitMaterial() const;
    // The second buffer of a double-buffered texture, else the texture itself.
    RenderTexture* GetCurrentTexture();
    // Copies the second buffer into this texture.
    void SyncSecondTexture();
    void RecordDependencies();
    void ReleaseDependents();
    // Every custom render texture this one reads, directly or through others.
    std::set<int32_t> CollectDependencies() const;

    // Fields.
    PPtr<Object> m_Material;
    uint32_t m_ShaderPass = 0;
    int32_t m_InitSource = 0;
    PPtr<Object> m_InitMaterial;
    int32_t m_InitializationMode = 2;
    ColorRGBAf m_InitColor{1.0f, 1.0f, 1.0f, 1.0f};
    PPtr<Texture> m_InitTexture;
    int32_t m_UpdateMode = 0;
    float m_UpdatePeriod = 0.0f;
    int32_t m_UpdateZoneSpace = kZoneSpaceNormalized;
    int32_t m_CurrentUpdateZoneSpace = kZoneSpaceNormalized;
    std::vector<UpdateZoneInfo> m_UpdateZones;
    uint32_t m_CubemapFaceMask = 0xFFFFFFFFu;
    bool m_DoubleBuffered = false;
    bool m_WrapUpdateZones = false;

    // What the preparation made of the zones.
    const std::vector<CustomRenderTextureUpdateCommand>& GetUpdateCommands() const { return m_UpdateCommands; }
    const std::vector<Vector4f>& GetZoneCenters() const { return m_ZoneCenters; }
    const std::vector<Vector4f>& GetZoneSizesAndRotations() const { return m_ZoneSizesAndRotations; }
    const std::vector<float>& GetZonePrimitiveIDs() const { return m_ZonePrimitiveIDs; }
    RenderTexture* GetSecondTexture() const { return m_SecondTexture; }
    const std::set<int32_t>& GetDependencies() const { return m_Dependencies; }
    const std::set<int32_t>& GetDependents() const { return m_Dependents; }
    void SetZonesDirty() { m_ZonesDirty = true; }
    // The material's and the initialisation material's hash as last recorded.
    int32_t GetRecordedMaterialHash() const { return m_MaterialHash; }

    // The manager's view of the texture, and the texture behind a view (null for a view
    // of something else).
    CustomRenderTextureTarget& GetManagerTarget() { return m_Target; }
    const CustomRenderTextureTarget& GetManagerTarget() const { return m_Target; }
    static CustomRenderTexture* FromManagerTarget(CustomRenderTextureTarget& target);
    // The preparation without the time step; true when a material changed since the
    // dependencies were recorded.
    bool RefreshForFrame();
    bool DependsOn(const CustomRenderTexture& other) const { return m_Dependencies.count(other.GetInstanceID()) != 0; }
    static Object* ResolveMaterial(const PPtr<Object>& reference);
    static const char* MaterialName(const PPtr<Object>& reference);
    static bool UsesGrabPass(const PPtr<Object>& reference);

private:
    // The texture as the manager reads it.
    class Target final : public CustomRenderTextureTarget
    {
    public:
        explicit Target(CustomRenderTexture& owner) : m_Owner(owner) {}
        CustomRenderTexture& GetOwner() const { return m_Owner; }
        const char* GetName() const override { return m_Owner.GetName(); }
        int GetInitializationMode() const override { return m_Owner.m_InitializationMode; }
        int GetUpdateMode() const override { return m_Owner.m_UpdateMode; }
        float GetUpdatePeriod() const override { return m_Owner.m_UpdatePeriod; }
        bool IsZoneSpacePixels() const override { return m_Owner.m_UpdateZoneSpace == kZoneSpacePixel; }
        bool IsDoubleBuffered() const override { return m_Owner.m_DoubleBuffered; }
        int GetDimension() const override { return int(m_Owner.RenderTexture::GetDimension()); }
        int GetWidth() const override { return m_Owner.GetDataWidth(); }
        int GetHeight() const override { return m_Owner.GetDataHeight(); }
        int GetDepth() const override { return m_Owner.GetVolumeDepth(); }
        uint32_t GetCubemapFaceMask() const override { return m_Owner.m_CubemapFaceMask; }
        const std::vector<CustomRenderTextureZone>& GetUpdateZones() const override;
        bool HasMaterial() const override { return ResolveMaterial(m_Owner.m_Material) != nullptr; }
        const char* GetMaterialName() const override { return MaterialName(m_Owner.m_Material); }
        bool MaterialUsesGrabPass() const override { return UsesGrabPass(m_Owner.m_Material); }
        bool HasInitializationMaterial() const override { return ResolveMaterial(m_Owner.m_InitMaterial) != nullptr; }
        const char* GetInitializationMaterialName() const override { return MaterialName(m_Owner.m_InitMaterial); }
        bool InitializationMaterialUsesGrabPass() const override { return UsesGrabPass(m_Owner.m_InitMaterial); }
        void RefreshResources() override { m_Owner.RecordDependencies(); }
        bool RefreshForFrame() override { return m_Owner.RefreshForFrame(); }
        bool DependsOn(const CustomRenderTextureTarget& other) const override
        {
            const Target* target = dynamic_cast<const Target*>(&other);
            return target != nullptr && m_Owner.DependsOn(target->GetOwner());
        }

    private:
        CustomRenderTexture& m_Owner;
        mutable std::vector<CustomRenderTextureZone> m_Zones;
    };

    void RebuildZones();
    void AddZone(const Vector3f& center, const Vector3f& size, float rotation, float primitiveID, int32_t passIndex, bool needSwap);
    void MaintainSecondTexture();
    void ReleaseSecondTexture();
    void ConvertZoneSpace();
    bool MaterialsChanged() const;
    void AddDependency(Object* object);
    void DropDependencies();

    int32_t m_MaterialHash = 0;
    int32_t m_InitMaterialHash = 0;
    std::vector<CustomRenderTextureUpdateCommand> m_UpdateCommands;
    std::vector<Vector4f> m_ZoneCenters;
    std::vector<Vector4f> m_ZoneSizesAndRotations;
    std::vector<float> m_ZonePrimitiveIDs;
    Target m_Target{*this};
    bool m_ZonesDirty = true;
    RenderTexture* m_SecondTexture = nullptr;
    std::set<int32_t> m_Dependencies;
    std::set<int32_t> m_Dependents;
};

void RegisterCustomRenderTextureClass();
