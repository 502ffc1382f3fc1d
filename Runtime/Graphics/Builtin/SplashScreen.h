#pragma once
// The start-up splash screen: a background (a colour, or a sprite that slowly zooms), the
// game's logos one after another, optionally with the engine's logo, then a 0.5 s fade.
//
// States: 0 not started, 1 showing logos, 2 fading out, 3 done. Each logo shows for
// max(its duration, 2) seconds; while paused the phase clock stands still. Every state
// change goes to the splash state callbacks.
//
// The host supplies the clock, the sprites and the drawing, so that the state machine
// and the layout run the same against the device and in tests.

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

class Texture;
struct PlayerSettingsSplashScreen;

// A sprite as the splash uses it: its texture and its rectangle in the texture's pixels.
struct SplashSprite
{
    int32_t instanceID = 0;
    Texture* texture = nullptr;
    Rectf rect;
    float textureWidth = 1.0f;
    float textureHeight = 1.0f;
};

class SplashScreenHost
{
public:
    virtual ~SplashScreenHost() = default;
    // Seconds of the application's elapsed-time clock.
    virtual double GetTime() = 0;
    virtual bool IsXRDisplayActive() { return false; }
    virtual bool IsLinearColorSpace() { return false; }
    // The sprite behind a logo or background reference; false when it does not resolve.
    virtual bool ResolveSprite(int32_t instanceID, SplashSprite& out) = 0;
    // The built-in "NuvroSplash-cube.png" sprite; false when the resources lack it.
    virtual bool LoadEngineLogo(SplashSprite& out) = 0;
    virtual void UnloadEngineLogo() {}
    // Drawing: false from BeginFrame when the device cannot draw now.
    virtual bool IsDeviceValid() { return true; }
    virtual void GetScreenSize(float& width, float& height) = 0;
    virtual void Clear(const ColorRGBAf& colour) = 0;
    // One quad in pixel coordinates with the splash material's "_MainTex" set to texture.
    virtual void DrawQuad(const Rectf& rect, Texture* texture, const ColorRGBAf& colour, const Rectf& uvRect) = 0;
};

enum SplashState : int32_t
{
    kSplashNotStarted = 0,
    kSplashShowingLogos = 1,
    kSplashFading = 2,
    kSplashDone = 3,
};

typedef void (*SplashStateCallback)(int state);
void AddSplashStateCallback(SplashStateCallback callback);
void RemoveSplashStateCallback(SplashStateCallback callback);

class SplashScreen
{
public:
    SplashScreen(SplashScreenHost& host, const PlayerSettingsSplashScreen& settings) : m_Host(host), m_Settings(settings) {}

    bool ShouldShow() const;
    bool IsDone();
    bool IsFading() const { return m_State > kSplashShowingLogos; }
    void Pause(bool paused);
    void RenderFrame();
    void Release();
    void Update();

    int GetState() const { return m_State; }
    double GetPhaseDuration() const { return m_PhaseDuration; }
    double GetTotalDuration() const { return m_TotalDuration; }
    int GetLogoIndex() const { return m_LogoIndex; }
    bool IsEngineLogoBelow() const { return m_EngineLogoBelow; }
    const SplashSprite* GetCurrentLogo() const { return m_HasLogo ? &m_Logo : nullptr; }

    // The background sprite for the screen (portrait when one exists and the screen is
    // taller than wide); false without a landscape sprite.
    bool GetBackgroundSprite(const Rectf& screen, SplashSprite& out, bool& portrait);
    ColorRGBAf GetBackgroundColor(const Rectf& screen);
    Rectf GetBackgroundUVRect(const Rectf& screen);
    static Rectf GetSpriteUVRect(const SplashSprite& sprite);

private:
    void SetState(int state);
    void Begin();
    bool SelectLogo(int index);
    void SelectEngineLogo(const float* duration);
    void Draw(bool clear);
    void DrawLogo(const Rectf& rect, const SplashSprite& sprite, const ColorRGBAf& colour, bool zoom, bool anchored, float scale, double now,
                  double start, double end);
    ColorRGBAf Linearize(const ColorRGBAf& colour);

    SplashScreenHost& m_Host;
    const PlayerSettingsSplashScreen& m_Settings;
    int m_State = kSplashNotStarted;
    double m_PhaseStart = 0.0;
    double m_SplashStart = 0.0;
    double m_PhaseDuration = 0.0;
    bool m_Paused = false;
    double m_PausedAt = 0.0;
    float m_BackgroundZoom = 0.0f;
    float m_LogoZoom = 0.0f;
    bool m_HasEngineLogo = false;
    SplashSprite m_EngineLogo;
    float m_EngineLogoAspect = 1.0f;
    double m_TotalDuration = 2.0;
    bool m_EngineLogoBelow = false;
    int m_LogoIndex = 0;
    bool m_HasLogo = false;
    SplashSprite m_Logo;
    float m_LogoAspect = 1.0f;
    ColorRGBAf m_LogoColour{1.0f, 1.0f, 1.0f, 1.0f};
    Rectf m_LogoUV;
};
