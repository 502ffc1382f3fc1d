/*
 * Keeps one splash and the host it draws through, and renders that splash through the graphics
 * device. Asking whether it is done or fading, pausing it and drawing a frame go through a shared
 * lookup that makes the pair on first use and again when the settings object changes. Releasing,
 * reading the state and cleaning up work on an existing splash and never make one. While a frame
 * renders, the host supplies the splash with time, screen size, clears and textured quads.
 */
#include "Application/Player/PlayerSplashScreen.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/RenderScene/RenderingUtility.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ScreenManager.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/FrameCode.h"

namespace
{
const char* const kSplashShaderName = "Hidden/Internal-GUITexture";

// The splash is constructed over the host, so the host is made first and deleted last.
DeviceSplashScreenHost* s_Host = nullptr;
SplashScreen* s_Splash = nullptr;
// The settings the splash was made over: new settings (a restarted engine) make a new one.
const PlayerSettingsSplashScreen* s_SplashSettings = nullptr;

[[gnu::noinline]] SplashScreen* MakePlayerSplash(PlayerSettings* settings)
{
    // Frees the earlier pair before its pointers are overwritten; without this a change of
    // settings would leak both.
    CleanupSplashScreen();
    s_Host = NuvroNew<DeviceSplashScreenHost>(kMemDefault);
    s_Splash = NuvroNew<SplashScreen>(kMemDefault, *s_Host, settings->GetSplashScreen());
    s_SplashSettings = &settings->GetSplashScreen();
    return s_Splash;
}

// Every rendered frame asks for the splash: the one made over the current settings is
// found without a call.
inline SplashScreen* PlayerSplash()
{
    PlayerSettings* settings = GetPlayerSettings();
    if (settings == nullptr)
        return nullptr;
    // Settings are compared by address, so changed fields in the same settings object keep the
    // existing splash.
    if (s_Splash != nullptr && s_SplashSettings == &settings->GetSplashScreen()) [[likely]]
        return s_Splash;
    return MakePlayerSplash(settings);
}
} // namespace

bool ShouldShowSplashScreen()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr && settings->GetSplashScreen().GetShow();
}

bool IsSplashScreenDone()
{
    // Without player settings there is no splash: this then answers true, while
    // IsSplashScreenFading answers false.
    SplashScreen* splash = PlayerSplash();
    return splash == nullptr || splash->IsDone();
}

bool IsSplashScreenFading()
{
    SplashScreen* splash = PlayerSplash();
    return splash != nullptr && splash->IsFading();
}

void PauseSplashScreen(bool paused)
{
    if (SplashScreen* splash = PlayerSplash())
        splash->Pause(paused);
}

NUVRO_FRAME_CODE void RenderSplashScreenFrame()
{
    if (!HasGfxDevice())
        return;
    // A splash switched off draws nothing and holds no logo.
    SplashScreen* splash = PlayerSplash();
    if (splash == nullptr || !splash->ShouldShow())
        return;
    // Once the splash is done, each further call lands here again, so Release runs repeatedly and
    // nothing is drawn.
    if (splash->IsDone())
    {
        splash->Release();
        return;
    }
    GfxDevice& device = GetGfxDevice();
    // The splash draws in pixels over the whole screen; the frame's matrices and viewport
    // come back afterwards.
    GfxDeviceMatricesScope matrices(device);
    // Must be read before SetupDisplayPixelViewport replaces it.
    const RectInt viewport = device.GetViewport();
    SetupDisplayPixelViewport(device, 0);
    device.SetWorldMatrix(Matrix4x4f::identity);
    // The device frame is begun and ended here only when the caller has none open; ending a
    // caller's frame would cut off whatever it still has to draw.
    const bool openedFrame = !device.IsInsideFrame();
    if (openedFrame)
        device.BeginFrame();
    splash->RenderFrame();
    if (openedFrame)
        device.EndFrame();
    device.SetViewport(viewport);
}

void ReleaseSplashScreen()
{
    if (s_Splash != nullptr)
        s_Splash->Release();
}

int GetSplashScreenState()
{
    // Reads the pointer directly, so asking for the state does not create a splash.
    return s_Splash != nullptr ? s_Splash->GetState() : kSplashNotStarted;
}

void CleanupSplashScreen()
{
    if (s_Splash != nullptr)
        s_Splash->Release();
    NuvroDelete(s_Splash, kMemDefault);
    NuvroDelete(s_Host, kMemDefault);
    s_Splash = nullptr;
    s_Host = nullptr;
    s_SplashSettings = nullptr;
}

DeviceSplashScreenHost::~DeviceSplashScreenHost()
{
    // The id is resolved first, so a material that was never made or is already gone is skipped.
    if (Material* material = PPtr<Material>(m_Material).Get())
        Object::DestroyPersistentAware(material);
}

double DeviceSplashScreenHost::GetTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    // Without a time manager the clock stays at 0, so the splash sees no time pass.
    return time != nullptr ? time->GetRealtimeSinceStartup() : 0.0;
}

bool DeviceSplashScreenHost::IsLinearColorSpace()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr && settings->GetActiveColorSpace() == 1;
}

// The engine has no sprite assets: logos and backgrounds never resolve, and the splash
// shows its background colour alone.
bool DeviceSplashScreenHost::ResolveSprite(int32_t, SplashSprite&)
{
    return false;
}

bool DeviceSplashScreenHost::LoadEngineLogo(SplashSprite&)
{
    return false;
}

bool DeviceSplashScreenHost::IsDeviceValid()
{
    if (!HasGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    if (device.IsValidState())
        return true;
    // Recovery is attempted, but this call still answers false; drawing can resume at the next
    // query that finds the device valid.
    device.HandleInvalidState();
    return false;
}

void DeviceSplashScreenHost::GetScreenSize(float& width, float& height)
{
    ScreenManager* screen = GetScreenManagerPtr();
    width = screen != nullptr ? float(screen->GetWidth()) : 0.0f;
    height = screen != nullptr ? float(screen->GetHeight()) : 0.0f;
}

void DeviceSplashScreenHost::Clear(const ColorRGBAf& colour)
{
    GetGfxDevice().Clear(kGfxClearAll, colour, 1.0f, 0);
}

// Returns the cached material, or makes it on the first call. Null means there is nothing to draw
// quads with, and DrawQuad then returns early.
Material* DeviceSplashScreenHost::GetMaterial()
{
    if (Material* material = PPtr<Material>(m_Material).Get())
        return material;
    if (m_MaterialLooked)
        return nullptr;
    // Looked for once: a bundle without the shader draws the clear alone.
    m_MaterialLooked = true;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(kSplashShaderName) : nullptr;
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, kBuiltinMaterialHideFlags);
    // Holding the id instead of a pointer lets the lookup above notice a destroyed material.
    m_Material = material->GetInstanceID();
    return material;
}

void DeviceSplashScreenHost::DrawQuad(const Rectf& rect, Texture* texture, const ColorRGBAf& colour, const Rectf& uvRect)
{
    Material* material = GetMaterial();
    ShaderPassContext* context = GetGlobalShaderPassContext();
    if (material == nullptr || context == nullptr)
        return;
    static const int32_t kMainTex = GetPropertyNameID("_MainTex");
    // The texture is set before SetPass so that the pass picks it up; id 0 stands for no texture.
    material->SetTexture(kMainTex, texture != nullptr ? texture->GetInstanceID() : 0);
    // The result is the set of vertex channels handed to ImmediateBegin; all bits set means no
    // usable pass, and the quad is dropped.
    const uint32_t channels = material->SetPass(0, *context, 0);
    if (channels == 0xFFFFFFFFu)
        return;
    GfxDevice& device = GetGfxDevice();
    // y grows upwards: a rect at (10, 20) sized 100 by 50 gives left 10, right 110, bottom 20, top
    // 70.
    const float left = rect.x, right = rect.x + rect.width, bottom = rect.y, top = rect.y + rect.height;
    const float u0 = uvRect.x, u1 = uvRect.x + uvRect.width, v0 = uvRect.y, v1 = uvRect.y + uvRect.height;
    device.ImmediateBegin(kPrimitiveQuads, int(channels));
    // Set once, the colour holds for all four vertices. Texture coordinates differ per corner, so
    // each is set before its vertex, going bottom left, top left, top right, bottom right.
    device.ImmediateColor(colour.r, colour.g, colour.b, colour.a);
    device.ImmediateTexCoordAll(u0, v0, 0.0f);
    device.ImmediateVertex(left, bottom, 0.0f);
    device.ImmediateTexCoordAll(u0, v1, 0.0f);
    device.ImmediateVertex(left, top, 0.0f);
    device.ImmediateTexCoordAll(u1, v1, 0.0f);
    device.ImmediateVertex(right, top, 0.0f);
    device.ImmediateTexCoordAll(u1, v0, 0.0f);
    device.ImmediateVertex(right, bottom, 0.0f);
    device.ImmediateEnd();
}
