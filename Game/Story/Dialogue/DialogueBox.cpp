/*
 * Sizes a speech box to its text and then reveals that text character by character over a looping
 * sound. SetText measures the whole text, stores it, sizes the background and ends in Relayout,
 * which places the background and the corner marker. TypeText types the stored text, so SetText
 * has to run first. Awake records the background's starting x, from which Relayout derives its
 * position on each call. Style changes take a separate path through ApplyStyle, which touches
 * colours and sprites but not the layout.
 */
#include "Game/Story/Dialogue/DialogueBox.h"

#include <algorithm>
#include <string>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Story/Dialogue/CharacterDefinition.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/Material.h"

namespace Game::Story
{
namespace
{
using NuvroEngine::Vector2;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// The cast gives null when there is no sound player or it is of another type, so callers test the
// result and the box then works without sound.
Game::Core::SoundPlayer* BoxSounds()
{
    return dynamic_cast<Game::Core::SoundPlayer*>(Game::Core::ISoundPlayer::Instance());
}

// Only mutes the loop, which keeps playing under its key until StopTyping ends it on the typing
// coroutine's next pass.
void SilenceTyping()
{
    if (Game::Core::SoundPlayer* sounds = BoxSounds())
        if (Ref<NuvroEngine::AudioSource> source = sounds->GetSource(DialogueBox::kTypingSoundKey); source.Get() != nullptr)
            source->set_volume(0.0f);
}

void StopTyping()
{
    if (Game::Core::SoundPlayer* sounds = BoxSounds(); sounds != nullptr && sounds->IsPlaying(DialogueBox::kTypingSoundKey))
        sounds->Stop(DialogueBox::kTypingSoundKey);
}

void ShowObject(const Ref<NuvroEngine::Component>& part)
{
    if (part != nullptr)
        part->gameObject()->SetActive(true);
}
} // namespace

void DialogueBox::Awake()
{
    activeBackground = background;
    activeText = body;
    // Taken before Relayout moves the background; read later, it would be the already negated
    // position.
    if (background != nullptr)
        backgroundBaseX = background->transform()->localPosition().x;
    // Of this position Relayout uses only z; x and y are worked out from the background.
    if (cornerMarker != nullptr)
        cornerMarkerPosition = cornerMarker->localPosition();
}

Vector2 DialogueBox::BackgroundSize() const
{
    if (activeBackground.Get() == nullptr)
        return Vector2{};
    const Sprite2D::Vector2 size = activeBackground->m_Sprite.Dimensions();
    return Vector2{size.x, size.y};
}

// Adds up character widths and starts again from zero once the sum passes the given width; the
// excess is not carried over. With width 100 and ten characters 30 wide, the sum reaches 120 at
// the fourth and again at the eighth, so two lines count and the result is 20 * 2 + 30 = 70.
// Without character data it is the padding alone, 30.
float DialogueBox::CountedLinesHeight(float width)
{
    Ref<RichText::RichTextInfo> info = body->textInfo();
    int32_t lines = 0;
    if (info.Get() != nullptr && info->characterInfo.Get() != nullptr)
    {
        Ref<NuvroEngine::Transform> bodyTransform = body->transform();
        // The smaller of the reported count and the array's length keeps the index within both.
        const int32_t count = std::min(info->characterCount, info->characterInfo->Length());
        float running = 0.0f;
        for (int32_t i = 0; i < count; ++i)
        {
            const RichText::RichCharacterInfo& character = (*info->characterInfo)[i];
            const Vector3 left = bodyTransform->TransformPoint(character.bottomLeft);
            const Vector3 right = bodyTransform->TransformPoint(character.topRight);
            running += right.x - left.x;
            if (running > width)
            {
                ++lines;
                running = 0.0f;
            }
        }
    }
    return kCountedLineHeight * static_cast<float>(lines) + kVerticalPadding;
}

void DialogueBox::SetText(Ref<System::String> value)
{
    body->set_text(value);
    // The mesh is rebuilt before the bounds are read, so that the box is measured for the new text
    // and not the previous one.
    body->RebuildMeshNow();
    textBounds = body->textBounds();
    if (activeText == nullptr)
        activeText = body;
    text = value;
    const Vector3 size = textBounds.size();
    // Characters are hidden only after measuring, so the bounds cover the full text and the box
    // has its final size before typing starts.
    body->set_maxVisibleCharacters(0);
    if (activeBackground == nullptr)
        activeBackground = background;

    float extraHeight = kVerticalPadding;
    if (static_cast<int32_t>(Game::Core::LocalizationService::Language()) == kLineCountedLanguage)
        extraHeight = CountedLinesHeight(size.x);
    // A text 80 wide and 40 high gives max(120, 110) = 120 by 40 + 30 = 70; at 200 wide the
    // minimum no longer applies and the box is 230 wide.
    const Vector2 boxSize{std::max(kMinimumWidth, size.x + kHorizontalPadding), size.y + extraHeight};
    activeBackground->Sprite().SetDimensions(Sprite2D::Vector2{boxSize.x, boxSize.y});
    const Vector3 backgroundPosition = activeBackground->transform()->localPosition();
    // The text sits half the box height above the background's own position, for a height of 70
    // that is 35 up.
    activeText->transform()->set_localPosition(Vector3{backgroundPosition.x, backgroundPosition.y + boxSize.y * 0.5f, kBodyDepth});
    body->set_rectSize(boxSize);
    // Comes last because the marker's place is computed from the background dimensions set above.
    Relayout();
}

// Each pass either finishes, jumps to the full text or shows one more character. The end is tested
// at the top, so the sound is stopped one pass after the last character appears; until then it is
// only muted.
ScriptRuntime::IEnumerator DialogueBox::TypeText()
{
    // A null text counts as length 0, so the first pass stops the sound and ends the coroutine.
    const int32_t count = text.Get() != nullptr ? text->Length() : 0;
    int32_t shown = 0;
    body->set_text(text);
    body->set_maxVisibleCharacters(0);
    if (Game::Core::SoundPlayer* sounds = BoxSounds())
    {
        // A loop left under the same key by an earlier run is stopped before a new one starts.
        sounds->Stop(kTypingSoundKey);
        sounds->PlayClipWithId(typingSound, kTypingSoundKey, true, Game::Core::SoundPlayer::kDefaultPriority, Game::Core::SoundPlayer::kEffectsGroup, false, 1.0f,
                               0.0f);
    }
    for (;;)
    {
        if (shown >= count)
        {
            StopTyping();
            co_return;
        }
        // True for as long as the button is held, so a press that began before typing also skips
        // to the full text.
        if (NuvroEngine::Input::GetMouseButton(0))
        {
            body->set_text(text);
            shown = count;
            body->set_maxVisibleCharacters(count);
            SilenceTyping();
            // Even a zero wait hands control back to the engine; the next pass then finds shown
            // equal to count and finishes.
            co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(0.0f);
            continue;
        }
        // For three characters the limit goes 1, 2, 3 with a typingDelay wait after each. The
        // sound is muted at 3, and the fourth pass stops it.
        ++shown;
        body->set_maxVisibleCharacters(shown);
        if (shown >= count)
            SilenceTyping();
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(typingDelay);
    }
}

ScriptRuntime::IEnumerator DialogueBox::PlayPushed()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    if (animator != nullptr)
    {
        // Enabled before Play, since a disabled animator does not advance its state. The zero
        // start time plays the state from its beginning.
        animator->set_enabled(true);
        animator->Play(System::String::New(kPushedState), 0, 0.0f);
    }
}

// Applies the style even when the value is unchanged, unlike set_IsLeft, so setting the same id
// again refreshes the look.
void DialogueBox::set_StyleId(int32_t value)
{
    styleId = value;
    ApplyStyle();
}

// Shows the background and body whatever the id. If no definition is found for it, or the body has
// no material, the colours and sprites stay as they were.
void DialogueBox::ApplyStyle()
{
    ShowObject(background);
    ShowObject(body);
    activeBackground = background;
    Ref<CharacterDefinition> definition = CharacterCatalog::Find(styleId);
    Ref<NuvroEngine::Material> material = body != nullptr ? body->fontSharedMaterial() : Ref<NuvroEngine::Material>();
    if (definition.Get() != nullptr && material != nullptr)
    {
        material->SetColor(System::String::New("_FaceColor"), definition->boxFaceColour);
        material->SetColor(System::String::New("_OutlineColor"), definition->boxOutlineColour);
        body->set_fontSharedMaterial(material);
        const std::string sprite = System::String::Utf8Of(definition->boxSprite);
        if (background != nullptr)
            background->Sprite().SetSprite(sprite);
        if (tail != nullptr)
        {
            std::string tailSprite = sprite;
            // A sprite called "BlueBox" gives the tail "BlueTail". Only the first match is
            // replaced, and a name without that part goes to the tail unchanged.
            if (const size_t at = tailSprite.find(kBackgroundSpritePart); at != std::string::npos)
                tailSprite.replace(at, std::char_traits<char>::length(kBackgroundSpritePart), kTailSpritePart);
            tail->Sprite().SetSprite(tailSprite);
        }
    }
    activeText = body;
}

void DialogueBox::set_IsLeft(bool value)
{
    if (value == isLeft)
        return;
    isLeft = value;
    Relayout();
}

// Can be called repeatedly: x is set from the recorded base and not from the current position, so
// a base of -40 gives 40 each time instead of switching sign.
void DialogueBox::Relayout()
{
    if (activeBackground == nullptr)
        return;
    Ref<NuvroEngine::Transform> backgroundTransform = activeBackground->transform();
    Vector3 position = backgroundTransform->localPosition();
    position.x = -backgroundBaseX;
    backgroundTransform->set_localPosition(position);
    activeBackground->Sprite().SetFlipX(isLeft);
    const Vector2 size = BackgroundSize();
    if (cornerMarker != nullptr)
    {
        // With the background at x 40, y 0 and a size of 230 by 70, the marker goes to x 40 + 230
        // - 5 = 265 on the left side and 40 - 5 = 35 otherwise; y is 70 - 6 = 64 for both.
        const float x = isLeft ? position.x + size.x - kMarkerInset : position.x - kMarkerInset;
        cornerMarker->set_localPosition(Vector3{x, position.y + size.y - kMarkerDrop, cornerMarkerPosition.z});
    }
    if (!isLeft && activeText == nullptr)
        activeText = body;
}

void DialogueBox::EnableAnimator()
{
    if (animator != nullptr)
        animator->set_enabled(true);
}

// Updates only the stored bounds; the box keeps its size until the next SetText.
void DialogueBox::RefreshBounds()
{
    if (body != nullptr)
        textBounds = body->textBounds();
}
} // namespace Game::Story

// Ties the names to the members, so a renamed or added member has to be changed here too.
// BackgroundSize and CountedLinesHeight are not registered and serve C++ callers only.
NUVRO_SCRIPT_CLASS(Game::Story::DialogueBox, NuvroEngine::NovaBehaviour, "Game.Story.dll", "Game.Story", "DialogueBox")
{
    using Game::Story::DialogueBox;
    c.Field("animator", &DialogueBox::animator);
    c.Field("background", &DialogueBox::background);
    c.Field("body", &DialogueBox::body);
    c.Field("tail", &DialogueBox::tail);
    c.Field("cornerMarker", &DialogueBox::cornerMarker);
    c.Field("typingDelay", &DialogueBox::typingDelay);
    c.Field("typingSound", &DialogueBox::typingSound);
    c.Field("isLeft", &DialogueBox::isLeft);
    c.Field("backgroundBaseX", &DialogueBox::backgroundBaseX);
    c.Field("cornerMarkerPosition", &DialogueBox::cornerMarkerPosition);
    c.Field("textBounds", &DialogueBox::textBounds);
    c.Field("text", &DialogueBox::text);
    c.Field("activeBackground", &DialogueBox::activeBackground);
    c.Field("activeText", &DialogueBox::activeText);
    c.Field("styleId", &DialogueBox::styleId);
    c.Method("Awake", &DialogueBox::Awake);
    c.Method("SetText", &DialogueBox::SetText);
    c.Method("TypeText", &DialogueBox::TypeText);
    c.Method("PlayPushed", &DialogueBox::PlayPushed);
    c.Method("get_StyleId", &DialogueBox::get_StyleId);
    c.Method("set_StyleId", &DialogueBox::set_StyleId);
    c.Method("ApplyStyle", &DialogueBox::ApplyStyle);
    c.Method("get_IsLeft", &DialogueBox::get_IsLeft);
    c.Method("set_IsLeft", &DialogueBox::set_IsLeft);
    c.Method("Relayout", &DialogueBox::Relayout);
    c.Method("EnableAnimator", &DialogueBox::EnableAnimator);
    c.Method("RefreshBounds", &DialogueBox::RefreshBounds);
}
