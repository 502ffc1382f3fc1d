/*
 * Plays inline sprites by redrawing a character's quad in the text's mesh at a fixed interval.
 * Awake finds the text on the same object and must run before an animation starts, since the
 * coroutine ends at once without it. StartSpriteAnimation enters the character index in
 * m_animations and starts a coroutine, which waits a frame, reads the character's layout and then
 * loops until StopSpriteAnimations ends the coroutines and empties the map.
 */
#include "ScriptApi/RichText/Sprites/RichSpriteAnimator.h"

#include <cmath>
#include <limits>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/RichText/RichTextBase.h"
#include "ScriptApi/RichText/Sprites/RichSpriteAsset.h"

namespace RichText
{
void RichSpriteAnimator::ctor()
{
    m_animations = ScriptRuntime::New<AnimationMap>();
}

void RichSpriteAnimator::Awake()
{
    m_TextComponent = GetComponent<RichTextBase>();
}

void RichSpriteAnimator::StartSpriteAnimation(int32_t currentCharacter, ScriptRuntime::Ref<RichSpriteAsset> spriteAsset, int32_t start, int32_t end,
                                              int32_t framerate)
{
    // Only the key counts: a call for an index already present is dropped, even with another range
    // or rate, until the map is cleared.
    if (m_animations->ContainsKey(currentCharacter))
        return;
    StartCoroutine(DoSpriteAnimation(currentCharacter, std::move(spriteAsset), start, end, framerate));
    m_animations->Add(currentCharacter, true);
}

void RichSpriteAnimator::StopSpriteAnimations()
{
    // Both must go together: a key left behind would keep its character from starting again, and a
    // coroutine left running would share the quad with the next one.
    StopAllCoroutines();
    m_animations->Clear();
}

// The arguments are taken by value because the coroutine outlives the call; its own reference
// keeps the sprite asset alive across the yields.
ScriptRuntime::IEnumerator RichSpriteAnimator::DoSpriteAnimation(int32_t currentCharacter, ScriptRuntime::Ref<RichSpriteAsset> spriteAsset, int32_t start,
                                                                 int32_t end, int32_t framerate)
{
    if (m_TextComponent.Get() == nullptr)
        co_return;
    co_yield nullptr;

    int32_t currentFrame = start;
    const int32_t tableCount = spriteAsset->spriteCharacterTable()->Count();
    if (tableCount < end + 1)
        end = tableCount - 1;
    const ScriptRuntime::Ref<RichTextInfo> info = m_TextComponent->textInfo();
    // A copy, so origin, baseline and scale stay as they are on this frame for as long as the
    // coroutine runs.
    const RichCharacterInfo character = (*info->characterInfo)[currentCharacter];
    const int32_t materialIndex = character.materialReferenceIndex;
    const int32_t vertexIndex = character.vertexIndex;
    // Shares its arrays with the text's buffer, so writes through it change the text.
    const RichMeshInfo meshInfo = (*info->meshInfo)[materialIndex];
    float elapsedTime = 0.0f;
    // The sign only picks the direction: 4 and -4 both give 0.25 s. At 0 the interval is infinite,
    // so the loop idles and never draws.
    const float frameInterval = framerate != 0 ? 1.0f / std::fabs(static_cast<float>(framerate)) : std::numeric_limits<float>::infinity();

    while (true)
    {
        // The reset drops the surplus time, so changes fall on whole frames: 0.1 s frames with a
        // 0.25 s interval change the sprite every 0.3 s.
        if (elapsedTime > frameInterval)
        {
            elapsedTime = 0.0f;
            const ScriptRuntime::Ref<RichSpriteCharacter> sprite = (*spriteAsset->spriteCharacterTable())[currentFrame];
            const ScriptRuntime::Ref<NuvroEngine::TextCore::Glyph> glyph = sprite->glyph();
            const NuvroEngine::TextCore::GlyphMetrics m = glyph->metrics();
            const NuvroEngine::TextCore::GlyphRect r = glyph->glyphRect();
            const float ascent = character.fontAsset.Get() != nullptr ? character.fontAsset->faceInfo().m_Numbers[kFaceAscentLine] : 0.0f;
            // Fits the sprite's height to the font's ascent. Without a font the ascent and s are
            // 0, and the quad shrinks to one point at the origin on the baseline.
            const float s = ascent / m.m_Height * sprite->scale() * character.scale;
            const NuvroEngine::Vector3 bl{character.origin + s * m.m_HorizontalBearingX, character.baseLine + s * (m.m_HorizontalBearingY - m.m_Height), 0.0f};
            const NuvroEngine::Vector3 tl{bl.x, character.baseLine + s * m.m_HorizontalBearingY, 0.0f};
            const NuvroEngine::Vector3 tr{character.origin + s * (m.m_HorizontalBearingX + m.m_Width), tl.y, 0.0f};
            const NuvroEngine::Vector3 br{tr.x, bl.y, 0.0f};
            const ScriptRuntime::Ref<NuvroEngine::Texture> sheet = spriteAsset->spriteSheet;
            const float w = static_cast<float>(sheet->width());
            const float h = static_cast<float>(sheet->height());
            (*meshInfo.vertices)[vertexIndex + 0] = bl;
            (*meshInfo.vertices)[vertexIndex + 1] = tl;
            (*meshInfo.vertices)[vertexIndex + 2] = tr;
            (*meshInfo.vertices)[vertexIndex + 3] = br;
            (*meshInfo.uv0)[vertexIndex + 0] = NuvroEngine::Vector2{r.m_X / w, r.m_Y / h};
            (*meshInfo.uv0)[vertexIndex + 1] = NuvroEngine::Vector2{r.m_X / w, (r.m_Y + r.m_Height) / h};
            (*meshInfo.uv0)[vertexIndex + 2] = NuvroEngine::Vector2{(r.m_X + r.m_Width) / w, (r.m_Y + r.m_Height) / h};
            (*meshInfo.uv0)[vertexIndex + 3] = NuvroEngine::Vector2{(r.m_X + r.m_Width) / w, r.m_Y / h};
            meshInfo.mesh->set_vertices(meshInfo.vertices);
            meshInfo.mesh->set_uv(meshInfo.uv0);
            m_TextComponent->UpdateMeshGeometry(meshInfo.mesh, materialIndex);
            // Advancing after the draw makes `start` the first sprite in either direction;
            // downward, 0..2 then gives 0, 2, 1, 0.
            if (framerate > 0)
                currentFrame = currentFrame < end ? currentFrame + 1 : start;
            else
                currentFrame = currentFrame > start ? currentFrame - 1 : end;
        }
        elapsedTime += NuvroEngine::Time::deltaTime();
        co_yield nullptr;
    }
}
} // namespace RichText

NUVRO_SCRIPT_CLASS(RichText::RichSpriteAnimator, NuvroEngine::NovaBehaviour, "Nuvro.RichText.dll", "RichText", "RichSpriteAnimator")
{
    c.Field("m_TextComponent", &RichText::RichSpriteAnimator::m_TextComponent);
    c.Field("m_animations", &RichText::RichSpriteAnimator::m_animations);
    c.Method("Awake", &RichText::RichSpriteAnimator::Awake);
    c.Method("StartSpriteAnimation", &RichText::RichSpriteAnimator::StartSpriteAnimation);
    c.Method("StopSpriteAnimations", &RichText::RichSpriteAnimator::StopSpriteAnimations);
}
