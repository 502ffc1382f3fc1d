/*
 * Builds a column of text lines under Content and scrolls it in a loop with voice lines. Awake
 * runs Build, which clears earlier lines, adds one per entry from the top down and leaves the last
 * in LastLine; OnEnable runs Restart, which puts the column at the start marker and starts both
 * coroutines. ScrollRoutine reads LastLine on every step, so Build must have added a line before
 * it runs. When that line passes the end marker, ScrollRoutine itself calls Restart, which begins
 * the scroll and the voices afresh.
 */
#include "Game/AbilityEffects/ScrollingTextRoll.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "Game/AbilityEffects/SmoothFollow.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Localization/LocalizedText.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::AbilityEffects
{
using NuvroEngine::Vector2;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
// The coroutines are started and stopped by these names, so they must match the names registered
// for the methods at the end.
constexpr const char* kScrollRoutineName = "ScrollRoutine";
constexpr const char* kVoiceRoutineName = "VoiceRoutine";

Ref<ScrollingTextRoll::Names> NamesOf(const char* const (&names)[4])
{
    Ref<ScrollingTextRoll::Names> array = ScriptRuntime::NewArray<Ref<System::String>>(4);
    for (int32_t i = 0; i < 4; ++i)
        (*array)[i] = System::String::New(names[i]);
    return array;
}

// Finds a kept word anywhere in the name, whatever its case: "MainBackground" becomes
// "mainbackground", which contains "background", so that child stays.
bool IsProtected(const std::string& name)
{
    std::string lower = name;
    // Taking each character as unsigned char matters, because std::tolower is undefined for the
    // negative values that bytes of non-ASCII names may have.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* kept : ScrollingTextRoll::kProtectedNames)
        if (lower.find(kept) != std::string::npos)
            return true;
    return false;
}

} // namespace

void ScrollingTextRoll::ctor()
{
    VoiceSetA = NamesOf(kVoiceSetANames);
    VoiceSetB = NamesOf(kVoiceSetBNames);
}

void ScrollingTextRoll::OnDisable()
{
    StopCoroutine(System::String::New(kScrollRoutineName));
}

void ScrollingTextRoll::RemoveBuiltLines()
{
    // Collected first and destroyed afterwards: DestroyImmediate takes a child out at once, which
    // would shift the indices of the loop and make it skip siblings.
    std::vector<Ref<NuvroEngine::GameObject>> built;
    for (int32_t i = 0; i < Content->childCount(); ++i)
    {
        Ref<NuvroEngine::Transform> child = Content->GetChild(i);
        if (!IsProtected(System::String::Utf8Of(child->name())))
            built.push_back(child->gameObject());
    }
    for (const Ref<NuvroEngine::GameObject>& line : built)
        NuvroEngine::Object::DestroyImmediate(line.Get());
}

void ScrollingTextRoll::Build()
{
    RemoveBuiltLines();
    const int32_t layer = NuvroEngine::LayerMask::NameToLayer(System::String::New(kLayerName));
    // The running height, shared by all lines through AddLine's reference parameter. It starts at
    // the top of Content and falls as lines are added.
    float y = 0.0f;
    for (const Ref<TextRollEntry>& entry : *Entries)
        AddLine(*entry, layer, y);
}

// Creates one line object, places it at the current height and moves y down for the next. With the
// default spacings, a heading first goes to -30 and leaves y at -50; a plain line then sits at -50
// and leaves -60; a banner after it sits at -80 and leaves -110.
void ScrollingTextRoll::AddLine(const TextRollEntry& entry, int32_t layer, float& y)
{
    const std::string key = System::String::Utf8Of(entry.Key);
    Ref<NuvroEngine::GameObject> line = ScriptRuntime::New<NuvroEngine::GameObject>(
        System::String::New(kLineNamePrefix + std::to_string(entry.Type) + " " + key));
    const Ref<NuvroEngine::Transform> place = line->transform();
    // Passing true keeps the world placement while the parent changes; the local position is set
    // explicitly further down, once the space before the line is known.
    place->SetParent(Content, true);
    line->set_layer(layer);

    // A spacer shows no text, so it gets no localization component.
    if (entry.Type != 0)
    {
        Ref<Core::LocalizedText> localized = line->AddComponent<Core::LocalizedText>();
        localized->Table = System::String::New(kTextTable);
        localized->Key = entry.Key;
        // Plain lines go without the per-language dilation that headings and banners receive.
        if (entry.Type != 2)
        {
            localized->UseLanguageOverrides = true;
            localized->LanguageOverrides = ScriptRuntime::NewArray<Core::LanguageTextOverride>(2);
            for (int32_t i = 0; i < 2; ++i)
            {
                Core::LanguageTextOverride& languageOverride = (*localized->LanguageOverrides)[i];
                languageOverride.Language = static_cast<Core::GameLanguage>(kOverrideLanguages[i]);
                languageOverride.OverrideDilation = true;
                languageOverride.Dilation = kOverrideDilation;
            }
        }
    }
    // The space before must be taken off ahead of placing the line; the space after is taken off
    // in the switch below, so it affects only the next line.
    if (entry.Type == 1)
        y -= HeadingSpaceBefore;
    else if (entry.Type == 3)
        y -= BannerSpaceBefore;
    place->set_localPosition(Vector3{0.0f, y, 0.0f});

    Ref<RichText::RichTextBase> text = line->AddComponent<RichText::RichTextBase>();
    text->set_font(Font);
    text->set_alignment(kLineAlignment);
    const auto localizedText = [&] { return System::String::New(Core::LocalizationService::GetText(key, kTextTable)); };
    switch (entry.Type)
    {
        case 1:
            text->set_text(localizedText());
            text->set_fontSharedMaterial(HeadingMaterial);
            text->set_fontSize(HeadingSize);
            y -= HeadingSpaceAfter;
            break;
        case 2:
            text->set_text(localizedText());
            text->set_fontSharedMaterial(LineMaterial);
            text->set_fontSize(LineSize);
            y -= LineSpaceAfter;
            break;
        case 3:
            text->set_text(localizedText());
            text->set_fontSharedMaterial(BannerMaterial);
            text->set_fontSize(BannerSize);
            // The banner may shrink to fit its box: with the default size of 200 the range is 140
            // to 200, in a box 30 high.
            text->set_enableAutoSizing(true);
            text->set_fontSizeMin(BannerSize - kBannerSizeRange);
            text->set_fontSizeMax(BannerSize);
            text->set_rectSize(Vector2{text->rectSize().x, kBannerHeight});
            y -= BannerSpaceAfter;
            break;
        // A spacer still becomes an object with an empty text; its Spacing moves only what
        // follows.
        case 0:
            y -= entry.Spacing;
            break;
        default:
            break;
    }
    // Comes after the switch so that an entry's own material replaces the one chosen by type. With
    // the flag set but the material absent or destroyed, the type's material stays.
    if (entry.HasMaterial && NuvroEngine::Object::op_Implicit(entry.Material.Get()))
        text->set_fontSharedMaterial(entry.Material);
    // Only the width changes here; the height is read back, which keeps the one a banner was given
    // above.
    text->set_rectSize(Vector2{kLineWidth, text->rectSize().y});
    text->set_enableWordWrapping(true);
    // Overwritten by each line, so after a build it is the final entry, even if that is a spacer.
    LastLine = place;
}

void ScrollingTextRoll::Restart()
{
    // The object must also carry a SmoothFollow; without one the restart throws before anything
    // has moved.
    Ref<SmoothFollow> companion = GetComponent<SmoothFollow>();
    if (companion == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // Switched off while its target jumps back to the origin, and on again once the target is in
    // place.
    companion->set_enabled(false);
    companion->FollowTarget->set_localPosition(Vector3{0.0f, 0.0f, 0.0f});
    companion->set_enabled(true);

    // World coordinates: with the start marker at y = -100 the column starts at -115, and x and z
    // become 0.
    Content->set_position(Vector3{0.0f, StartMarker->position().y - kMarkerMargin, 0.0f});
    // Stopping before starting keeps a second scroll from running beside the first, which would
    // double the speed. Both calls go by name, since a stop by name reaches only a coroutine
    // started by name.
    StopCoroutine(System::String::New(kScrollRoutineName));
    StartCoroutine(System::String::New(kScrollRoutineName));
    // A voice run still waiting from the last round ends here, so two sets never overlap in their
    // requests.
    StopCoroutine(System::String::New(kVoiceRoutineName));
    StartCoroutine(System::String::New(kVoiceRoutineName));
}

ScriptRuntime::IEnumerator ScrollingTextRoll::ScrollRoutine()
{
    for (;;)
    {
        const Vector3 at = Content->localPosition();
        // A fixed step per frame, not per second: a ScrollStep of 1 moves 60 units a second at 60
        // frames and 30 at 30 frames. The local x and z are held at 0.
        Content->set_localPosition(Vector3{0.0f, at.y + ScrollStep, 0.0f});
        // Compared in world space, unlike the local step above. With the end marker at y = 500,
        // the roll starts over once the last line is above 515.
        if (LastLine->position().y > EndMarker->position().y + kMarkerMargin)
            Restart();
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    }
}

ScriptRuntime::IEnumerator ScrollingTextRoll::VoiceRoutine()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kVoiceDelaySeconds);
    // Drawn once per run, so the four lines come from the same set; a value of exactly 0.5 picks
    // set A.
    const Ref<Names> voices = NuvroEngine::Random::value() <= 0.5f ? VoiceSetA : VoiceSetB;
    for (int32_t i = 0; i < 4; ++i)
    {
        Core::ISoundPlayer* player = Core::ISoundPlayer::Instance();
        if (player == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        Core::SoundPlayRequest request;
        request.name = kVoicePrefix + System::String::Utf8Of((*voices)[i]);
        request.group = Core::SoundGroup::VoiceGroup;
        player->Play(request);
        // Counted from the play request, not from the end of the sound, so the four requests fall
        // about 20, 25, 30 and 35 seconds after the start.
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kVoiceGapSeconds);
    }
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::TextRollEntry, ScriptRuntime::Object, "Game.AbilityEffects.dll", "Game.AbilityEffects", "TextRollEntry")
{
    using Game::AbilityEffects::TextRollEntry;
    c.Field("Key", &TextRollEntry::Key);
    c.Field("Type", &TextRollEntry::Type);
    c.Field("Spacing", &TextRollEntry::Spacing);
    c.Field("HasMaterial", &TextRollEntry::HasMaterial);
    c.Field("Material", &TextRollEntry::Material);
}

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::ScrollingTextRoll, NuvroEngine::NovaBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects", "ScrollingTextRoll")
{
    using Game::AbilityEffects::ScrollingTextRoll;
    c.Field("Content", &ScrollingTextRoll::Content);
    c.Field("Font", &ScrollingTextRoll::Font);
    c.Field("HeadingMaterial", &ScrollingTextRoll::HeadingMaterial);
    c.Field("LineMaterial", &ScrollingTextRoll::LineMaterial);
    c.Field("BannerMaterial", &ScrollingTextRoll::BannerMaterial);
    c.Field("HeadingSpaceBefore", &ScrollingTextRoll::HeadingSpaceBefore);
    c.Field("HeadingSpaceAfter", &ScrollingTextRoll::HeadingSpaceAfter);
    c.Field("HeadingSize", &ScrollingTextRoll::HeadingSize);
    c.Field("LineSpaceAfter", &ScrollingTextRoll::LineSpaceAfter);
    c.Field("LineSize", &ScrollingTextRoll::LineSize);
    c.Field("BannerSpaceBefore", &ScrollingTextRoll::BannerSpaceBefore);
    c.Field("BannerSpaceAfter", &ScrollingTextRoll::BannerSpaceAfter);
    c.Field("BannerSize", &ScrollingTextRoll::BannerSize);
    c.Field("ScrollStep", &ScrollingTextRoll::ScrollStep);
    c.Field("EndMarker", &ScrollingTextRoll::EndMarker);
    c.Field("StartMarker", &ScrollingTextRoll::StartMarker);
    c.Field("LastLine", &ScrollingTextRoll::LastLine);
    c.Field("Entries", &ScrollingTextRoll::Entries);
    c.Field("VoiceSetA", &ScrollingTextRoll::VoiceSetA);
    c.Field("VoiceSetB", &ScrollingTextRoll::VoiceSetB);
    c.Method("ctor", &ScrollingTextRoll::ctor);
    c.Method("Awake", &ScrollingTextRoll::Awake);
    c.Method("OnEnable", &ScrollingTextRoll::OnEnable);
    c.Method("OnDisable", &ScrollingTextRoll::OnDisable);
    // These two names are the ones Restart passes as text when it starts the coroutines; renaming
    // a method means changing its constant as well.
    c.Method("ScrollRoutine", &ScrollingTextRoll::ScrollRoutine);
    c.Method("VoiceRoutine", &ScrollingTextRoll::VoiceRoutine);
}
