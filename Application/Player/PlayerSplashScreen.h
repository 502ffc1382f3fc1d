#pragma once
// The start-up splash as the player shows it: one splash over the player settings' splash
// fields, timed by the time manager's real time and drawn through the graphics device
// (a pixel projection over the screen, quads of the material over
// "Hidden/Internal-GUITexture" with "_MainTex" set per quad). The shell asks it whether the
// first scene may activate and pauses its clock while the scene finishes loading; the
// player's frame draws it over each display. Main thread.

#include "Runtime/Graphics/Builtin/SplashScreen.h"

// The player settings' "show splash"; false without player settings.
bool ShouldShowSplashScreen();
// True once the splash ran its course, or at once when it is switched off.
bool IsSplashScreenDone();
// Past its logos: fading out or done.
bool IsSplashScreenFading();
void PauseSplashScreen(bool paused);
// Draws the splash frame, or releases the engine logo once the splash is done. Nothing
// without player settings.
void RenderSplashScreenFrame();
void ReleaseSplashScreen();
// The splash's state (0 when none was made).
int GetSplashScreenState();
// Frees the splash and its material; the next use makes a new one (engine clean-up, tests).
void CleanupSplashScreen();

// The host the player's splash draws through: the graphics device, the time manager's
// real time since start-up, the built-in resources.
class DeviceSplashScreenHost : public SplashScreenHost
{
public:
    ~DeviceSplashScreenHost() override;
    double GetTime() override;
    bool IsLinearColorSpace() override;
    bool ResolveSprite(int32_t instanceID, SplashSprite& out) override;
    bool LoadEngineLogo(SplashSprite& out) override;
    bool IsDeviceValid() override;
    void GetScreenSize(float& width, float& height) override;
    void Clear(const ColorRGBAf& colour) override;
    void DrawQuad(const Rectf& rect, Texture* texture, const ColorRGBAf& colour, const Rectf& uvRect) override;

private:
    class Material* GetMaterial();
    int32_t m_Material = 0;
    bool m_MaterialLooked = false;
};
