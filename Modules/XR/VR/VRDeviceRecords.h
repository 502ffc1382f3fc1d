#pragma once
// The two binary records through which a native VR plug-in describes a device and what it
// needs of the engine. Plug-ins are compiled apart from the engine, so every field sits at
// a fixed offset; the static_asserts below pin each one.
//
// VRDeviceDefinition (856 bytes, written by the plug-in, kept for the device's life):
//   0 name[64], 64 second name[64], 128 library names[4][64], 448 library count,
//   452 XR subsystem kind mask, 720/721 plug-in bytes, 784..792 flag bytes,
//   800..848 callbacks (initialise, user present, adapter check, audio out/in, two hooks).
// VRDeviceConfiguration (600 bytes, zero-filled by the engine, filled by the initialise
// callback): display values 0..212, native pointers 216/224, compositor counts 232/236,
// then one callback every 8 bytes from 240 to 592.

#include <cstddef>
#include <cstdint>

struct VRDeviceConfiguration;
struct VRNodeState;
struct VRControllerState;
struct VRHapticCapabilities;
struct VRHapticBufferState;

// One optional value the plug-in may report: present is a 4-byte bool.
struct VRDeviceOptionalValue
{
    int32_t present;
    int32_t value;
};

struct VRDeviceDefinition
{
    char name[64];
    char secondName[64];
    char libraryNames[4][64];
    uint8_t reserved384[64];
    int32_t libraryNameCount;
    int32_t subsystemKindMask;
    uint8_t reserved456[264];
    uint8_t pluginByte720;
    uint8_t pluginByte721;
    uint8_t reserved722[62];
    uint8_t byte784;
    uint8_t byte785;
    uint8_t rendersToStereoBackBuffer;
    uint8_t byte787;
    uint8_t byte788;
    uint8_t byte789;
    uint8_t byte790;
    uint8_t splashWithoutHeadFollow;
    uint8_t byte792;
    uint8_t reserved793[7];
    bool (*initialize)(VRDeviceConfiguration* configuration);
    uint8_t (*isUserPresent)(void* device);
    int32_t (*checkGraphicsAdapter)(void* argument);
    const uint8_t* (*getAudioOutputId)();
    const uint8_t* (*getAudioInputId)();
    intptr_t (*hook840)(intptr_t a, intptr_t b);
    intptr_t (*hook848)(intptr_t a, intptr_t b);
};

// A rectangle the plug-in returns by value (x, y, width, height).
struct VRDeviceRect
{
    float x, y, width, height;
};

struct VRDeviceConfiguration
{
    char modelName[64];
    float fieldOfView;
    float aspectRatio;
    float eyeViewports[8];
    float refreshRate;
    uint32_t frameCounter;
    uint32_t eyeTextureLayoutMask;
    uint32_t eyeTextureWidth;
    uint32_t eyeTextureHeight;
    int32_t eyeTextureBufferCount;
    int32_t eyeTextureColorFormat;
    int32_t eyeTextureDepthFormat;
    uint32_t eyeTextureFlags;
    int32_t headsetInputDeviceId;
    uint32_t distortionColumns;
    uint32_t distortionRows;
    int32_t mirrorBlitMode;
    uint8_t mirrorBlitModeLocked;
    uint8_t reserved157[3];
    int32_t mirrorFit;
    uint8_t flag164;
    uint8_t flag165;
    uint8_t reserved166[2];
    int32_t renderThreadSyncMode;
    int32_t metalFlushMode;
    uint8_t flag176;
    uint8_t invertFallbackEyeOffset;
    uint8_t eyePosesFromInputTracking;
    uint8_t hasDeviceFieldOfView;
    uint8_t stereoAspectIsAspectRatio;
    uint8_t hasDeviceStereoSeparation;
    uint8_t hasEyeViewportRects;
    uint8_t pauseWhileUnfocused;
    uint8_t refusePauseChanges;
    uint8_t unloadBlocked;
    uint8_t updateWhileInactive;
    uint8_t reserved187;
    VRDeviceOptionalValue optionalValues[3];
    float initialRenderScaleMinusOne;
    void* nativeDevicePointer;
    void* nativeContextPointer;
    int32_t maxCompositorLayers;
    int32_t texturesPerCompositorLayer;
    void (*deviceEvent)(int32_t event, intptr_t payload);
    void (*renderThreadEvent)(int32_t event, intptr_t data, void* hooks);
    void (*updateNodeStates)(VRNodeState* records, int32_t count);
    void (*refreshConfiguration)(VRDeviceConfiguration* configuration);
    // The surface description starts with width, height and samples; a plug-in that
    // renders into textures of its own hands the one for this eye and buffer back in
    // nativeTexture (the graphics API's texture object, a GL name on OpenGL ES).
    bool (*eyeTextureCreated)(int32_t eye, int32_t bufferIndex, intptr_t argument, int32_t layout, const void* surface, void** nativeTexture);
    bool (*eyeTextureReleased)(int32_t eye, int32_t bufferIndex, bool depth);
    void (*trackedCameraClipPlanes)(bool reversedDepth, float nearPlane, float farPlane);
    bool (*overrideEyeProjection)(int32_t eye, float* matrix, float nearPlane, float farPlane);
    bool (*overrideCullingMatrices)(float* view, float* projection, float* separation);
    bool (*isPauseRequested)();
    bool (*isQuitRequested)();
    void (*whilePaused)(int32_t zero);
    // Fills the VROcclusionMesh record with the eye's mesh and its index count.
    void (*occlusionMesh)(int32_t eye, void* vertices, int32_t* count);
    void (*distortionMesh)(int32_t eye, uint32_t columns, uint32_t rows, void* positions, void* uvs, void* indices);
    bool (*distortionMaterial)(void* material);
    void (*occlusionMaskScaleChanged)(float scale);
    void (*beforeOcclusionMesh)(int32_t eye);
    int32_t (*cameraTracked)(int32_t transformId, const float* position, const float* rotation);
    void (*nodeStatesReset)();
    // The splash's texture (the engine texture object), the quad's position and size (three
    // floats each) and its aspect: true when the plug-in presents the splash itself.
    bool (*hook392)(void* texture, const float* position, const float* size, float aspect, float one, float inverseAspect);
    bool (*hook400)();
    void (*describeInputDevice)(int32_t deviceId, void* definition);
    void (*updateControllers)(VRControllerState* records, int32_t count);
    bool (*isWindowRecreationRequested)();
    intptr_t (*hook432)(intptr_t a, intptr_t b);
    intptr_t (*hook440)(intptr_t a, intptr_t b);
    intptr_t (*hook448)(intptr_t a, intptr_t b);
    int32_t (*getUserPresence)(void* device);
    void (*boundaryDimensions)(float* outVector, int32_t kind);
    intptr_t (*hook472)();
    intptr_t (*hook480)(intptr_t argument);
    bool (*boundaryGeometry)(int32_t kind, void* list);
    intptr_t (*hook496)();
    intptr_t (*hook504)(intptr_t argument);
    // Haptics of the device's input devices.
    bool (*hapticImpulse)(int32_t deviceId, uint32_t channel, float amplitude, float duration);
    void (*hapticSend)(int32_t deviceId, uint32_t channel, const uint8_t* samples, uint32_t count);
    void (*hapticStop)(int32_t deviceId);
    void* reserved536;
    bool (*hapticCapabilities)(int32_t deviceId, VRHapticCapabilities* capabilities);
    void (*hapticBufferState)(int32_t deviceId, uint32_t channel, VRHapticBufferState* state);
    VRDeviceRect (*eyeViewportRect)(void* device, bool sizeOnly);
    bool (*hook568)();
    bool (*acceptCompositorLayers)(int32_t count);
    void (*submitCompositorLayers)(const void* layers, int32_t count);
    void (*afterWindowRecreation)();
};

static_assert(sizeof(VRDeviceDefinition) == 856, "the plug-in's device definition");
static_assert(sizeof(VRDeviceConfiguration) == 600, "the plug-in's device configuration");

#define NUVRO_VR_AT(record, field, offset) static_assert(offsetof(record, field) == offset, #record "::" #field)
NUVRO_VR_AT(VRDeviceDefinition, secondName, 64);
NUVRO_VR_AT(VRDeviceDefinition, libraryNames, 128);
NUVRO_VR_AT(VRDeviceDefinition, libraryNameCount, 448);
NUVRO_VR_AT(VRDeviceDefinition, subsystemKindMask, 452);
NUVRO_VR_AT(VRDeviceDefinition, pluginByte720, 720);
NUVRO_VR_AT(VRDeviceDefinition, byte784, 784);
NUVRO_VR_AT(VRDeviceDefinition, byte785, 785);
NUVRO_VR_AT(VRDeviceDefinition, rendersToStereoBackBuffer, 786);
NUVRO_VR_AT(VRDeviceDefinition, byte787, 787);
NUVRO_VR_AT(VRDeviceDefinition, byte790, 790);
NUVRO_VR_AT(VRDeviceDefinition, splashWithoutHeadFollow, 791);
NUVRO_VR_AT(VRDeviceDefinition, byte792, 792);
NUVRO_VR_AT(VRDeviceDefinition, initialize, 800);
NUVRO_VR_AT(VRDeviceDefinition, isUserPresent, 808);
NUVRO_VR_AT(VRDeviceDefinition, checkGraphicsAdapter, 816);
NUVRO_VR_AT(VRDeviceDefinition, getAudioOutputId, 824);
NUVRO_VR_AT(VRDeviceDefinition, getAudioInputId, 832);
NUVRO_VR_AT(VRDeviceDefinition, hook840, 840);
NUVRO_VR_AT(VRDeviceDefinition, hook848, 848);

NUVRO_VR_AT(VRDeviceConfiguration, fieldOfView, 64);
NUVRO_VR_AT(VRDeviceConfiguration, aspectRatio, 68);
NUVRO_VR_AT(VRDeviceConfiguration, eyeViewports, 72);
NUVRO_VR_AT(VRDeviceConfiguration, refreshRate, 104);
NUVRO_VR_AT(VRDeviceConfiguration, frameCounter, 108);
NUVRO_VR_AT(VRDeviceConfiguration, eyeTextureLayoutMask, 112);
NUVRO_VR_AT(VRDeviceConfiguration, eyeTextureWidth, 116);
NUVRO_VR_AT(VRDeviceConfiguration, eyeTextureHeight, 120);
NUVRO_VR_AT(VRDeviceConfiguration, eyeTextureBufferCount, 124);
NUVRO_VR_AT(VRDeviceConfiguration, eyeTextureColorFormat, 128);
NUVRO_VR_AT(VRDeviceConfiguration, eyeTextureDepthFormat, 132);
NUVRO_VR_AT(VRDeviceConfiguration, eyeTextureFlags, 136);
NUVRO_VR_AT(VRDeviceConfiguration, headsetInputDeviceId, 140);
NUVRO_VR_AT(VRDeviceConfiguration, distortionColumns, 144);
NUVRO_VR_AT(VRDeviceConfiguration, distortionRows, 148);
NUVRO_VR_AT(VRDeviceConfiguration, mirrorBlitMode, 152);
NUVRO_VR_AT(VRDeviceConfiguration, mirrorBlitModeLocked, 156);
NUVRO_VR_AT(VRDeviceConfiguration, mirrorFit, 160);
NUVRO_VR_AT(VRDeviceConfiguration, flag164, 164);
NUVRO_VR_AT(VRDeviceConfiguration, flag165, 165);
NUVRO_VR_AT(VRDeviceConfiguration, renderThreadSyncMode, 168);
NUVRO_VR_AT(VRDeviceConfiguration, metalFlushMode, 172);
NUVRO_VR_AT(VRDeviceConfiguration, flag176, 176);
NUVRO_VR_AT(VRDeviceConfiguration, invertFallbackEyeOffset, 177);
NUVRO_VR_AT(VRDeviceConfiguration, eyePosesFromInputTracking, 178);
NUVRO_VR_AT(VRDeviceConfiguration, hasDeviceFieldOfView, 179);
NUVRO_VR_AT(VRDeviceConfiguration, stereoAspectIsAspectRatio, 180);
NUVRO_VR_AT(VRDeviceConfiguration, hasDeviceStereoSeparation, 181);
NUVRO_VR_AT(VRDeviceConfiguration, hasEyeViewportRects, 182);
NUVRO_VR_AT(VRDeviceConfiguration, pauseWhileUnfocused, 183);
NUVRO_VR_AT(VRDeviceConfiguration, refusePauseChanges, 184);
NUVRO_VR_AT(VRDeviceConfiguration, unloadBlocked, 185);
NUVRO_VR_AT(VRDeviceConfiguration, updateWhileInactive, 186);
NUVRO_VR_AT(VRDeviceConfiguration, optionalValues, 188);
NUVRO_VR_AT(VRDeviceConfiguration, initialRenderScaleMinusOne, 212);
NUVRO_VR_AT(VRDeviceConfiguration, nativeDevicePointer, 216);
NUVRO_VR_AT(VRDeviceConfiguration, nativeContextPointer, 224);
NUVRO_VR_AT(VRDeviceConfiguration, maxCompositorLayers, 232);
NUVRO_VR_AT(VRDeviceConfiguration, texturesPerCompositorLayer, 236);
NUVRO_VR_AT(VRDeviceConfiguration, deviceEvent, 240);
NUVRO_VR_AT(VRDeviceConfiguration, renderThreadEvent, 248);
NUVRO_VR_AT(VRDeviceConfiguration, updateNodeStates, 256);
NUVRO_VR_AT(VRDeviceConfiguration, refreshConfiguration, 264);
NUVRO_VR_AT(VRDeviceConfiguration, eyeTextureCreated, 272);
NUVRO_VR_AT(VRDeviceConfiguration, eyeTextureReleased, 280);
NUVRO_VR_AT(VRDeviceConfiguration, trackedCameraClipPlanes, 288);
NUVRO_VR_AT(VRDeviceConfiguration, overrideEyeProjection, 296);
NUVRO_VR_AT(VRDeviceConfiguration, overrideCullingMatrices, 304);
NUVRO_VR_AT(VRDeviceConfiguration, isPauseRequested, 312);
NUVRO_VR_AT(VRDeviceConfiguration, isQuitRequested, 320);
NUVRO_VR_AT(VRDeviceConfiguration, whilePaused, 328);
NUVRO_VR_AT(VRDeviceConfiguration, occlusionMesh, 336);
NUVRO_VR_AT(VRDeviceConfiguration, distortionMesh, 344);
NUVRO_VR_AT(VRDeviceConfiguration, distortionMaterial, 352);
NUVRO_VR_AT(VRDeviceConfiguration, occlusionMaskScaleChanged, 360);
NUVRO_VR_AT(VRDeviceConfiguration, beforeOcclusionMesh, 368);
NUVRO_VR_AT(VRDeviceConfiguration, cameraTracked, 376);
NUVRO_VR_AT(VRDeviceConfiguration, nodeStatesReset, 384);
NUVRO_VR_AT(VRDeviceConfiguration, hook392, 392);
NUVRO_VR_AT(VRDeviceConfiguration, hook400, 400);
NUVRO_VR_AT(VRDeviceConfiguration, describeInputDevice, 408);
NUVRO_VR_AT(VRDeviceConfiguration, updateControllers, 416);
NUVRO_VR_AT(VRDeviceConfiguration, isWindowRecreationRequested, 424);
NUVRO_VR_AT(VRDeviceConfiguration, hook432, 432);
NUVRO_VR_AT(VRDeviceConfiguration, hook440, 440);
NUVRO_VR_AT(VRDeviceConfiguration, hook448, 448);
NUVRO_VR_AT(VRDeviceConfiguration, getUserPresence, 456);
NUVRO_VR_AT(VRDeviceConfiguration, boundaryDimensions, 464);
NUVRO_VR_AT(VRDeviceConfiguration, hook472, 472);
NUVRO_VR_AT(VRDeviceConfiguration, hook480, 480);
NUVRO_VR_AT(VRDeviceConfiguration, boundaryGeometry, 488);
NUVRO_VR_AT(VRDeviceConfiguration, hook496, 496);
NUVRO_VR_AT(VRDeviceConfiguration, hook504, 504);
NUVRO_VR_AT(VRDeviceConfiguration, hapticImpulse, 512);
NUVRO_VR_AT(VRDeviceConfiguration, hapticSend, 520);
NUVRO_VR_AT(VRDeviceConfiguration, hapticStop, 528);
NUVRO_VR_AT(VRDeviceConfiguration, reserved536, 536);
NUVRO_VR_AT(VRDeviceConfiguration, hapticCapabilities, 544);
NUVRO_VR_AT(VRDeviceConfiguration, hapticBufferState, 552);
NUVRO_VR_AT(VRDeviceConfiguration, eyeViewportRect, 560);
NUVRO_VR_AT(VRDeviceConfiguration, hook568, 568);
NUVRO_VR_AT(VRDeviceConfiguration, acceptCompositorLayers, 576);
NUVRO_VR_AT(VRDeviceConfiguration, submitCompositorLayers, 584);
NUVRO_VR_AT(VRDeviceConfiguration, afterWindowRecreation, 592);
#undef NUVRO_VR_AT

// The table handed with every render-thread event (configuration callback 248): what a
// plug-in calls just before and just after it renders on the render thread itself.
struct VRRenderThreadHooks
{
    void (*beforePluginRendering)();
    void (*afterPluginRendering)();
};
static_assert(sizeof(VRRenderThreadHooks) == 16, "two entries");

// The surface description handed to the eye-texture-created callback (configuration
// offset 272): its size, samples, format (the configuration's colour format, or the
// engine depth format) and kind (0 colour, 1 depth).
struct VREyeSurfaceDesc
{
    int32_t width;
    int32_t height;
    int32_t samples;
    int32_t format;
    int32_t kind;
};
static_assert(sizeof(VREyeSurfaceDesc) == 20, "five words");

// An eye's occlusion mesh as the plug-in hands it (configuration offset 336): positions
// (x, y in 0..1 of the eye, positionCount pairs) drawn as triangles through the indices,
// or in order without them; the count says how many corners are drawn.
struct VROcclusionMesh
{
    const float* positions;
    int32_t positionCount;
    const uint16_t* indices;
};
