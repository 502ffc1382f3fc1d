#pragma once
// The camera XR kind: once per frame, early in the frame, the plug-in's camera provider
// is asked for the current camera frame; what the frame says it supplies is kept
// (timestamp, brightness, colour temperature, projection and display matrices), the
// projection goes to the engine camera, the display transform and up to eight camera
// images (wrapped as engine textures) to the background material, then the script side
// is told.
//
// XRCameraParams (20 bytes): 0 near, 4 far, 8 screen width, 12 screen height, 16 orientation.
// XRCameraFrame (1440 bytes): 0 timestamp, 8 brightness, 12 colour temperature, 16
// projection[16], 80 display[16], 144 textures[8] (160 bytes each), 1424 texture count,
// 1432 flags (bit 0 timestamp, 1 brightness, 2 colour temperature, 3 projection, 4 display).
// XRCameraTextureDesc (160 bytes): 0 native texture, 8 width, 16 height, 24 graphics
// format, 28 material property name[128].

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemDescriptor.h"

struct XRCameraParams
{
    float nearPlane;
    float farPlane;
    float screenWidth;
    float screenHeight;
    int32_t orientation;
};
static_assert(sizeof(XRCameraParams) == 20, "the plug-in's camera parameters");

struct XRCameraTextureDesc
{
    void* nativeTexture;
    uint64_t width;
    uint64_t height;
    int32_t graphicsFormat;
    char propertyName[128];
    uint8_t padding[4];
};
static_assert(sizeof(XRCameraTextureDesc) == 160, "the plug-in's camera texture description");
static_assert(offsetof(XRCameraTextureDesc, propertyName) == 28, "camera texture name");

inline constexpr int kXRCameraMaxTextures = 8;

struct XRCameraFrame
{
    int64_t timestamp;
    float averageBrightness;
    float averageColorTemperature;
    float projectionMatrix[16];
    float displayMatrix[16];
    XRCameraTextureDesc textures[kXRCameraMaxTextures];
    uint64_t textureCount;
    uint32_t flags;
    uint8_t padding[4];
};
static_assert(sizeof(XRCameraFrame) == 1440, "the plug-in's camera frame");
static_assert(offsetof(XRCameraFrame, textures) == 144 && offsetof(XRCameraFrame, textureCount) == 1424 && offsetof(XRCameraFrame, flags) == 1432,
              "camera frame fields");

typedef int32_t (*XRCameraGetFrameFunction)(XRSubsystem* subsystem, void* userData, const XRCameraParams* params, XRCameraFrame* frame);
typedef void* (*XRCameraProviderFunction)(void* argument);

// Plug-in record, 32 bytes: user data, GetFrame, an optional and a required function that
// the engine only keeps.
struct XRCameraProvider
{
    void* userData;
    XRCameraGetFrameFunction GetFrame;
    XRCameraProviderFunction second;
    XRCameraProviderFunction third;
};
static_assert(sizeof(XRCameraProvider) == 32, "the plug-in's camera provider");

// What the last frame supplied.
enum XRCameraAvailable : uint32_t
{
    kXRCameraAverageBrightness = 1,
    kXRCameraAverageColorTemperature = 2,
    kXRCameraProjectionMatrix = 4,
    kXRCameraDisplayMatrix = 8,
    kXRCameraTimestamp = 16,
};

class XRCameraSubsystemDescriptor final : public XRSubsystemDescriptor
{
public:
    XRSubsystem* CreateSubsystem() override;
    XRJsonObject* CreateJsonObject(const char* text) override;
    const char* GetManagedDescriptorClass() const override { return "XRCameraSubsystemDescriptor"; }
    void RegisterProviderInterface() override;
    const char* GetListKey() const override { return "cameras"; }
    void ReadKindFields(const XRJsonElement& element) override;

    bool providesAverageBrightness = false;
    bool providesAverageColorTemperature = false;
    bool providesProjectionMatrix = false;
    bool providesDisplayMatrix = false;
    bool providesTimestamp = false;
};

class XRCameraSubsystem final : public XRSubsystem
{
public:
    XRCameraSubsystem();
    ~XRCameraSubsystem() override;
    const char* GetManagedClass() const override { return "XRCameraSubsystem"; }
    int32_t Start() override;
    void Stop() override;
    void Shutdown() override;

    static int32_t RegisterCameraProvider(XRSubsystem* subsystem, const XRCameraProvider* provider);

    // The frame update (beforeFrameUpdate while running).
    void UpdateFrame();

    // The material and camera that receive the frame (instance IDs; 0 for none).
    void SetMaterial(int32_t materialInstanceID) { m_Material = materialInstanceID; }
    void SetCamera(int32_t cameraInstanceID) { m_Camera = cameraInstanceID; }

    struct TextureRecord
    {
        int32_t texture = 0;
        XRCameraTextureDesc desc{};
    };
    const std::vector<TextureRecord>& GetTextures() const { return m_Textures; }
    uint32_t GetAvailable() const { return m_Available; }
    int32_t GetFrameNumber() const { return m_FrameNumber; }
    int64_t GetTimestamp() const { return m_Timestamp; }
    float GetAverageBrightness() const { return m_AverageBrightness; }
    const float* GetProjectionMatrix() const { return m_ProjectionMatrix; }
    int32_t GetFrameEventCount() const { return m_FrameEvents; }

private:
    void CreateTexture(TextureRecord& record);
    void DestroyTexture(TextureRecord& record);
    void UpdateTexture(TextureRecord& record, const XRCameraTextureDesc& desc);
    void ResetProvider();

    int32_t m_Material = 0;
    int32_t m_Camera = 0;
    std::vector<TextureRecord> m_Textures;
    XRCameraProvider m_Provider;
    int32_t m_FrameNumber = 0;
    uint32_t m_Available = 0;
    float m_AverageBrightness = 0.0f;
    float m_AverageColorTemperature = 0.0f;
    float m_ProjectionMatrix[16] = {};
    float m_DisplayMatrix[16] = {};
    int64_t m_Timestamp = 0;
    int32_t m_FrameEvents = 0;
};

inline constexpr XRInterfaceGUID kXRCameraInterfaceGUID = {0x18284232876F4701ull, 0x9FEFF8589F5F5CF4ull};

struct XRCameraInterface
{
    int32_t (*RegisterLifecycleProvider)(const char* pluginName, const char* id, const XRLifecycleProvider* provider);
    int32_t (*RegisterCameraProvider)(XRSubsystem* subsystem, const XRCameraProvider* provider);
};
