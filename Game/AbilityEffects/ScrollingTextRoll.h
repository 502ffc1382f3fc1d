#pragma once
// A tall column of localized lines built from the scene's entries, scrolled upward by a
// fixed step every frame and started over once its last line has passed the end marker,
// while a voice routine plays one of two sets of four lines. The engine's messages drive
// it: Build on wake, Restart on every enable, and the scroll stops on disable (the voice
// lines play on).

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/Fonts/RichFontAsset.h"

namespace Game::AbilityEffects
{
// One line of the roll: 0 a spacer of Spacing height, 1 a heading, 2 a line, 3 a banner.
class TextRollEntry : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<System::String> Key;
    int32_t Type;
    float Spacing;
    bool HasMaterial;
    ScriptRuntime::Ref<NuvroEngine::Material> Material;
};

class ScrollingTextRoll : public NuvroEngine::NovaBehaviour
{
public:
    using Names = ScriptRuntime::Array<ScriptRuntime::Ref<System::String>>;

    // Children of Content whose lower-cased names contain one of these survive a build.
    static constexpr const char* kProtectedNames[] = {"background", "frame"};
    // A line is named "Line <type> <key>".
    static constexpr const char* kLineNamePrefix = "Line ";
    static constexpr const char* kLayerName = "UI";
    static constexpr const char* kTextTable = "Credits";
    static constexpr const char* kVoicePrefix = "Voice/Credits_";
    static constexpr const char* kVoiceSetANames[4] = {"ThanksA1", "ThanksA2", "ThanksA3", "ThanksA4"};
    static constexpr const char* kVoiceSetBNames[4] = {"ThanksB1", "ThanksB2", "ThanksB3", "ThanksB4"};
    // Centred horizontally and on the text's middle line.
    static constexpr int32_t kLineAlignment = 4098;
    static constexpr float kLineWidth = 350.0f;
    static constexpr float kBannerHeight = 30.0f;
    static constexpr float kBannerSizeRange = 60.0f;
    // The localized-text overrides of headings and banners: Japanese and Korean faces.
    static constexpr int32_t kOverrideLanguages[2] = {109, 117};
    static constexpr float kOverrideDilation = 0.12f;
    // How far past the markers the roll ends and starts.
    static constexpr float kMarkerMargin = 15.0f;
    static constexpr float kVoiceDelaySeconds = 20.0f;
    static constexpr float kVoiceGapSeconds = 5.0f;

    // The two default voice sets.
    void ctor();

    void Awake() { Build(); }
    void OnEnable() { Restart(); }
    void OnDisable();

    void Build();
    void Restart();
    ScriptRuntime::IEnumerator ScrollRoutine();
    ScriptRuntime::IEnumerator VoiceRoutine();

    ScriptRuntime::Ref<NuvroEngine::Transform> Content;
    ScriptRuntime::Ref<RichText::RichFontAsset> Font;
    ScriptRuntime::Ref<NuvroEngine::Material> HeadingMaterial;
    ScriptRuntime::Ref<NuvroEngine::Material> LineMaterial;
    ScriptRuntime::Ref<NuvroEngine::Material> BannerMaterial;
    float HeadingSpaceBefore = 30.0f;
    float HeadingSpaceAfter = 20.0f;
    float HeadingSize = 200.0f;
    float LineSpaceAfter = 10.0f;
    float LineSize = 150.0f;
    float BannerSpaceBefore = 20.0f;
    float BannerSpaceAfter = 30.0f;
    float BannerSize = 200.0f;
    float ScrollStep = 1.0f;
    ScriptRuntime::Ref<NuvroEngine::Transform> EndMarker;
    ScriptRuntime::Ref<NuvroEngine::Transform> StartMarker;
    ScriptRuntime::Ref<NuvroEngine::Transform> LastLine;
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<TextRollEntry>>> Entries;
    ScriptRuntime::Ref<Names> VoiceSetA;
    ScriptRuntime::Ref<Names> VoiceSetB;

private:
    void RemoveBuiltLines();
    void AddLine(const TextRollEntry& entry, int32_t layer, float& y);
};
} // namespace Game::AbilityEffects
