/*
 * Plays the start-up splash as a state machine clocked by the host's time: not started, showing
 * logos, fading, done. RenderFrame drives it; once started, both the done check and Draw go
 * through Update, which moves the sequence on by at most one phase per call. Selecting a logo
 * fills the current-logo fields and the phase length, which Update and Draw then read. State
 * changes are announced to one callback list shared by every SplashScreen. The engine logo is held
 * from Begin until RenderFrame finds the sequence done and releases it.
 */
#include "Runtime/Graphics/Builtin/SplashScreen.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Graphics/Builtin/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace
{
// A logo is on screen at least this long; the fade-out lasts kSplashFadeSeconds.
constexpr double kMinimumLogoSeconds = 2.0;
// Draw's fade curve has this half second written in as 0.5 and a factor of 2, so the two must
// change together.
constexpr double kSplashFadeSeconds = 0.5;
// Height of the engine-logo strip as a share of the smaller screen side.
constexpr float kEngineLogoStrip = 0.21f;

std::vector<SplashStateCallback>& SplashCallbacks()
{
    static std::vector<SplashStateCallback> callbacks;
    return callbacks;
}

float ClampSplash01(float v) { return std::min(std::max(v, 0.0f), 1.0f); }

// Applied to every quad colour as the last step before DrawQuad, alpha included: opaque white is
// passed as 0.5 in all four channels. It must follow Linearize, because the gamma curve is not
// linear and halving first would give another colour.
ColorRGBAf Halved(const ColorRGBAf& c) { return ColorRGBAf(c.r * 0.5f, c.g * 0.5f, c.b * 0.5f, c.a * 0.5f); }

// A sprite without height counts as square, which avoids a division by zero.
float AspectOf(const SplashSprite& sprite) { return sprite.rect.height > 0.0f ? sprite.rect.width / sprite.rect.height : 1.0f; }

// How long a logo stays: its duration, at least the minimum; a stored duration that is
// not finite (NaN would pass through std::max) takes the minimum.
double LogoSeconds(float duration)
{
    return std::isfinite(duration) ? std::max(double(duration), kMinimumLogoSeconds) : kMinimumLogoSeconds;
}
}  // namespace

// Adding a callback twice keeps one entry, so it is called once per state change.
void AddSplashStateCallback(SplashStateCallback callback)
{
    std::vector<SplashStateCallback>& callbacks = SplashCallbacks();
    if (std::find(callbacks.begin(), callbacks.end(), callback) == callbacks.end())
        callbacks.push_back(callback);
}

void RemoveSplashStateCallback(SplashStateCallback callback)
{
    std::vector<SplashStateCallback>& callbacks = SplashCallbacks();
    callbacks.erase(std::remove(callbacks.begin(), callbacks.end(), callback), callbacks.end());
}

bool SplashScreen::ShouldShow() const { return m_Settings.showSplashScreen; }

// Before the start this only reads the setting and does not begin the sequence; the first Draw
// does that. Afterwards the call itself may advance the state and so run callbacks.
bool SplashScreen::IsDone()
{
    if (m_State == kSplashNotStarted)
        return !m_Settings.showSplashScreen;
    Update();
    return m_State == kSplashDone;
}

// Resuming moves the phase start forward by the time spent paused. With a phase begun at 9, paused
// at 10 and resumed at 14, the start becomes 13 and one second has still elapsed. A repeated call
// with the same value must return early, or it would overwrite m_PausedAt or shift the start
// twice.
void SplashScreen::Pause(bool paused)
{
    if (paused == m_Paused)
        return;
    const double now = m_Host.GetTime();
    if (paused)
        m_PausedAt = now;
    else
        m_PhaseStart += now - m_PausedAt;
    m_Paused = paused;
}

void SplashScreen::RenderFrame()
{
    if (IsDone())
        Release();
    else
        Draw(m_State < kSplashFading);
}

// RenderFrame calls this on each frame after the end, so the flag makes sure the logo is unloaded
// once per load.
void SplashScreen::Release()
{
    if (!m_HasEngineLogo)
        return;
    m_Host.UnloadEngineLogo();
    m_HasEngineLogo = false;
    m_EngineLogo = SplashSprite();
}

// The new state is stored before the callbacks run, so one that queries the splash sees it.
// Because a snapshot is walked, a callback added or removed meanwhile takes effect at the next
// change.
void SplashScreen::SetState(int state)
{
    if (state == m_State)
        return;
    m_State = state;
    // A copy: a callback may remove itself.
    const std::vector<SplashStateCallback> callbacks = SplashCallbacks();
    for (SplashStateCallback callback : callbacks)
        callback(state);
}

void SplashScreen::Begin()
{
    SetState(kSplashShowingLogos);
    // Mode 2 takes the zooms from the settings, mode 1 uses fixed ones, and any other value gives
    // 0, which makes both scale formulas in the drawing code come out as 1.
    if (m_Settings.animation == 2)
    {
        m_BackgroundZoom = m_Settings.backgroundAnimationZoom;
        m_LogoZoom = m_Settings.logoAnimationZoom;
    }
    else if (m_Settings.animation == 1)
    {
        m_BackgroundZoom = 0.2f;
        m_LogoZoom = 0.6f;
    }
    else
    {
        m_BackgroundZoom = m_LogoZoom = 0.0f;
    }

    // Must come before the loop and SelectLogo, which both recognise the engine logo by comparing
    // instance IDs with it.
    m_HasEngineLogo = m_Host.LoadEngineLogo(m_EngineLogo);
    m_EngineLogoAspect = m_HasEngineLogo ? AspectOf(m_EngineLogo) : 1.0f;
    double total = 0.0;
    bool engineLogoListed = false;
    for (const SplashScreenLogo& logo : m_Settings.logos)
    {
        total += LogoSeconds(logo.duration);
        engineLogoListed = engineLogoListed || (m_HasEngineLogo && logo.logo.GetInstanceID() == m_EngineLogo.instanceID);
    }
    // Durations of 1 and 3 seconds give 2 + 3 = 5, since each is raised to the minimum first; an
    // empty list gives 2.
    m_TotalDuration = std::max(total, kMinimumLogoSeconds);
    // Without the engine logo in the resources the game's logos still run from the first.
    m_EngineLogoBelow = m_HasEngineLogo && m_Settings.showSplashLogo && !engineLogoListed;
    m_LogoIndex = 0;
    // With no logos listed, the engine logo becomes the current logo and is drawn centred instead
    // of in the lower strip.
    if (!SelectLogo(0) && m_HasEngineLogo && m_Settings.showSplashLogo)
    {
        m_EngineLogoBelow = false;
        SelectEngineLogo(nullptr);
    }
    // Read after the engine logo is loaded, so loading time does not shorten the first logo.
    m_PhaseStart = m_SplashStart = m_Host.GetTime();
}

void SplashScreen::Update()
{
    // This comes before Begin, so a splash paused before its start stays unstarted.
    if (m_Paused)
        return;
    if (m_State == kSplashNotStarted)
        Begin();
    if (m_State == kSplashDone)
        return;
    const double now = m_Host.GetTime();
    if (now - m_PhaseStart < m_PhaseDuration)
        return;
    if (m_State == kSplashShowingLogos)
    {
        ++m_LogoIndex;
        if (!SelectLogo(m_LogoIndex))
        {
            SetState(kSplashFading);
            m_PhaseDuration = kSplashFadeSeconds;
        }
    }
    else if (m_State == kSplashFading)
    {
        SetState(kSplashDone);
    }
    // The next phase starts at the current time, not at the planned end of the last one. A long
    // frame therefore cannot skip a logo; it lengthens the sequence instead.
    m_PhaseStart = now;
}

// The result says whether the list has an entry at this index, not whether its sprite was found.
// An entry whose sprite does not resolve still takes up its duration, with only the background
// drawn.
bool SplashScreen::SelectLogo(int index)
{
    if (index < 0 || size_t(index) >= m_Settings.logos.size())
    {
        m_HasLogo = false;
        return false;
    }
    const SplashScreenLogo& entry = m_Settings.logos[size_t(index)];
    if (m_HasEngineLogo && entry.logo.GetInstanceID() == m_EngineLogo.instanceID)
    {
        SelectEngineLogo(&entry.duration);
        return true;
    }
    SplashSprite sprite;
    m_HasLogo = m_Host.ResolveSprite(entry.logo.GetInstanceID(), sprite);
    if (m_HasLogo)
    {
        m_Logo = sprite;
        m_LogoAspect = AspectOf(sprite);
        m_LogoColour = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
        m_LogoUV = GetSpriteUVRect(sprite);
    }
    m_PhaseDuration = LogoSeconds(entry.duration);
    return true;
}

// A null duration means the engine logo is not in the list and gets the minimum time. The logo is
// tinted black for style 0 and white otherwise, unlike the game's logos, which keep their own
// colours.
void SplashScreen::SelectEngineLogo(const float* duration)
{
    m_PhaseDuration = LogoSeconds(duration != nullptr ? *duration : 0.0f);
    m_HasLogo = m_HasEngineLogo;
    m_Logo = m_EngineLogo;
    m_LogoAspect = m_EngineLogoAspect;
    m_LogoColour = m_Settings.logoStyle == 0 ? ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f) : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_LogoUV = GetSpriteUVRect(m_EngineLogo);
}

// Turns a pixel rectangle into texture coordinates: x 64 and width 128 in a texture 256 wide give
// 0.25 and 0.5. A size that is not positive is replaced by 1 to avoid dividing by zero.
Rectf SplashScreen::GetSpriteUVRect(const SplashSprite& sprite)
{
    const float w = sprite.textureWidth > 0.0f ? sprite.textureWidth : 1.0f, h = sprite.textureHeight > 0.0f ? sprite.textureHeight : 1.0f;
    return Rectf(sprite.rect.x / w, sprite.rect.y / h, sprite.rect.width / w, sprite.rect.height / h);
}

// The portrait sprite only replaces a landscape one that has resolved, and only on a screen taller
// than wide. The sprite in out is meant to be used only when the result is true.
bool SplashScreen::GetBackgroundSprite(const Rectf& screen, SplashSprite& out, bool& portrait)
{
    portrait = false;
    if (!m_Host.ResolveSprite(m_Settings.backgroundLandscape.GetInstanceID(), out))
        return false;
    SplashSprite portraitSprite;
    if (screen.height > screen.width && m_Host.ResolveSprite(m_Settings.backgroundPortrait.GetInstanceID(), portraitSprite))
    {
        out = portraitSprite;
        portrait = true;
    }
    return true;
}

// A background image is tinted white, so it keeps its colours. Otherwise the plain colour is
// pushed away from the logo's tint, by an amount scaled with the overlay opacity.
ColorRGBAf SplashScreen::GetBackgroundColor(const Rectf& screen)
{
    SplashSprite sprite;
    bool portrait = false;
    if (GetBackgroundSprite(screen, sprite, portrait))
        return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    const ColorRGBAf& c = m_Settings.backgroundColor;
    const float o = std::max(0.0f, m_Settings.overlayOpacity);
    ColorRGBAf result(c.r, c.g, c.b, 1.0f);
    if (m_Settings.logoStyle == 1)
    {
        const float x = std::max(c.r, std::max(c.g, c.b));
        if (x > 0.5f)
        {
            // At opacity 1 the brightest channel drops to 0.5 and the others keep their ratio: (1,
            // 0.8, 0.2) gives k = 0.5 and (0.5, 0.4, 0.1).
            const float k = (1.0f - 0.5f / x) * o;
            result = ColorRGBAf(c.r * (1.0f - k), c.g * (1.0f - k), c.b * (1.0f - k), 1.0f);
        }
    }
    else if (m_Settings.logoStyle == 0)
    {
        const float n = std::min(c.r, std::min(c.g, c.b));
        if (n < 0.5f)
        {
            // The mirror case blends towards white until the darkest channel reaches 0.5: at
            // opacity 1, n = 0.2 gives k = 0.375, and 0.375 + 0.2 * 0.625 = 0.5.
            const float k = (1.0f - 0.5f / (1.0f - n)) * o;
            result = ColorRGBAf(k + c.r * (1.0f - k), k + c.g * (1.0f - k), k + c.b * (1.0f - k), 1.0f);
        }
    }
    return result;
}

// Crops the image around its centre to fill the screen without distortion. For aspect 1.5 on a
// 2000 by 1000 screen, sy is 0.75, so an eighth of the height is cut at each end.
Rectf SplashScreen::GetBackgroundUVRect(const Rectf& screen)
{
    SplashSprite sprite;
    bool portrait = false;
    GetBackgroundSprite(screen, sprite, portrait);
    const float a = portrait ? m_Settings.backgroundPortraitAspect : m_Settings.backgroundLandscapeAspect;
    const Rectf& u = portrait ? m_Settings.backgroundPortraitUvs : m_Settings.backgroundLandscapeUvs;
    const float w = screen.width, h = screen.height;
    float sx = 1.0f, sy = 1.0f;
    if (w > a * h)
        sy = a * h / w;
    else
        sx = w / (a * h);
    return Rectf(u.x + u.width * (1.0f - sx) / 2.0f, u.y + u.height * (1.0f - sy) / 2.0f, sx * u.width, sy * u.height);
}

ColorRGBAf SplashScreen::Linearize(const ColorRGBAf& colour)
{
    if (!m_Host.IsLinearColorSpace())
        return colour;
    return ColorRGBAf(GammaToLinearSpace(colour.r), GammaToLinearSpace(colour.g), GammaToLinearSpace(colour.b), colour.a);
}

void SplashScreen::Draw(bool clear)
{
    if (m_Host.IsXRDisplayActive())
    {
        SetState(kSplashDone);
        return;
    }
    // Runs before the device check, so the splash keeps its timing while nothing can be drawn.
    Update();
    if (!m_Host.IsDeviceValid())
        return;
    float width = 0.0f, height = 0.0f;
    m_Host.GetScreenSize(width, height);
    const Rectf screen(0.0f, 0.0f, width, height);
    if (clear)
        m_Host.Clear(Linearize(ColorRGBAf(m_Settings.backgroundColor.r, m_Settings.backgroundColor.g, m_Settings.backgroundColor.b, m_Settings.backgroundColor.a)));
    if (m_State == kSplashDone)
        return;
    const double now = m_Host.GetTime();
    ColorRGBAf colour = Linearize(GetBackgroundColor(screen));
    if (m_State == kSplashFading && !m_Paused)
    {
        // Smooth ease-out: after 0.25 seconds v is 0.5, the curve gives 0.75 - 0.25 = 0.5, and
        // alpha is halved.
        const float v = ClampSplash01(2.0f * float(std::min(now - m_PhaseStart, 0.5)));
        colour.a *= 1.0f - (3.0f * v * v - 2.0f * v * v * v);
    }
    SplashSprite background;
    bool portrait = false;
    if (GetBackgroundSprite(screen, background, portrait))
    {
        const float z = m_BackgroundZoom * 0.05f;
        const float total = float(m_TotalDuration), t = float(now - m_SplashStart);
        // The share of the image shown shrinks from 1 at the start to 1 / (z * total + 1), so the
        // image seems to grow. With zoom 0.2 and 5 seconds, it ends at 1 / 1.05.
        const float s = (z * (total - t) + 1.0f) / (z * total + 1.0f);
        Rectf uv = GetBackgroundUVRect(screen);
        const float cx = uv.x + uv.width / 2.0f, cy = uv.y + uv.height / 2.0f;
        uv = Rectf(cx - uv.width * s / 2.0f, cy - uv.height * s / 2.0f, uv.width * s, uv.height * s);
        m_Host.DrawQuad(screen, background.texture, Halved(colour), uv);
    }
    else
    {
        m_Host.DrawQuad(screen, GetBuiltinWhiteTexture(), Halved(colour), Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    }
    if (m_State != kSplashShowingLogos || !m_HasLogo)
        return;
    const float m = std::min(width, height);
    // Lies halfway between the full screen and its centred square: 1920 by 1080 gives x 210, y 0,
    // width 1500, height 1080.
    const Rectf area((width - m) / 4.0f, (height - m) / 4.0f, (width + m) / 2.0f, (height + m) / 2.0f);
    const double phaseEnd = m_PhaseStart + m_PhaseDuration;
    const float strip = kEngineLogoStrip * m;
    if (m_EngineLogoBelow)
    {
        DrawLogo(Rectf(area.x, height / 2.0f, area.width, height / 2.0f), m_Logo, m_LogoColour, true, true, 0.8f, now, m_PhaseStart, phaseEnd);
        const ColorRGBAf engineColour = m_Settings.logoStyle == 0 ? ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f) : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
        // Timed over the whole splash rather than the current phase, so this logo stays steady
        // while the game's logos change above it.
        DrawLogo(Rectf(area.x, area.y + 0.275f * area.height - strip / 2.0f, area.width, strip), m_EngineLogo, engineColour, false, false, 1.0f, now,
                 m_SplashStart, m_SplashStart + m_TotalDuration);
    }
    else if (m_HasEngineLogo && m_Logo.instanceID == m_EngineLogo.instanceID)
    {
        DrawLogo(Rectf(area.x, area.y + area.height / 2.0f - strip / 2.0f, area.width, strip), m_Logo, m_LogoColour, true, false, 1.0f, now, m_PhaseStart,
                 phaseEnd);
    }
    else
    {
        DrawLogo(area, m_Logo, m_LogoColour, true, false, 0.8f, now, m_PhaseStart, phaseEnd);
    }
}

// Fits the sprite into a scaled box inside rect, keeping its aspect. An anchored box sits at the
// rect's lower y edge; otherwise the logo is centred in the whole rect.
void SplashScreen::DrawLogo(const Rectf& rect, const SplashSprite& sprite, const ColorRGBAf& colour, bool zoom, bool anchored, float scale, double now,
                            double start, double end)
{
    if (sprite.texture == nullptr)
        return;
    // Fades in and out over 0.8 seconds each, so a two-second logo is fully visible for 0.4
    // seconds. Outside its time span the value is 0 and nothing is drawn.
    const float fade = ClampSplash01(float(std::min(end - now, now - start) / 0.8));
    if (fade == 0.0f)
        return;
    // Grows to full size as the end nears: with zoom 0.6 and 2 seconds left, f is 1 / 1.06.
    const float f = zoom ? 1.0f / (float(end - now) * m_LogoZoom * 0.05f + 1.0f) : 1.0f;
    const float boxWidth = f * scale * rect.width, boxHeight = f * scale * rect.height;
    const float aspect = AspectOf(sprite);
    const float drawnWidth = std::min(boxWidth, boxHeight * aspect), drawnHeight = std::min(boxHeight, boxWidth / aspect);
    const float x = rect.x + (rect.width - drawnWidth) / 2.0f;
    const float y = anchored ? rect.y + (boxHeight - drawnHeight) / 2.0f : rect.y + (rect.height - drawnHeight) / 2.0f;
    ColorRGBAf drawn = Linearize(colour);
    drawn.a = fade;
    m_Host.DrawQuad(Rectf(x, y, drawnWidth, drawnHeight), sprite.texture, Halved(drawn), GetSpriteUVRect(sprite));
}
