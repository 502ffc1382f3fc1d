/*
 * Recolours a shared material whenever the source figure reports a new skin. Start subscribes to
 * the event and saves the material's colour, OnPaintApplied looks the paint id up in the entries,
 * and OnDestroy unsubscribes and writes the saved colour back. Source and Renderer must be set
 * before Start runs.
 */
#include "Game/Collection/PaintMaterialColor.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Material.h"

namespace Game::Collection
{
using ScriptRuntime::Ref;

void PaintMaterialColor::Start()
{
    m_Source->add_SkinChanged(Game::Battle::BattleFigure::SkinEvent::Handler(this, &PaintMaterialColor::OnPaintApplied));
    m_Listening = true;
    m_ColorProperty = NuvroEngine::Shader::PropertyToID(System::String::New(kColorProperty));
    // OnDestroy writes this value back, so it has to be read before the first paint event changes
    // the material.
    m_StartColor = m_Renderer->sharedMaterial()->GetColor(m_ColorProperty);
}

void PaintMaterialColor::OnPaintApplied(Ref<Game::Figures::FigurePaint> paint)
{
    const int32_t key = paint != nullptr ? paint->PaintId : kNoPaintKey;
    NuvroEngine::Debug::Log(System::String::New(kPaintLog + std::to_string(key)));
    // A linear search in which the first match wins: a second entry with the same key has no
    // effect. An id without an entry leaves the loop with nothing written.
    for (const Ref<PaintColorEntry>& entry : *m_Entries.Get())
        if (entry->Key == key)
        {
            m_Renderer->sharedMaterial()->SetColor(m_ColorProperty, entry->Color);
            return;
        }
}

void PaintMaterialColor::OnDestroy()
{
    // The handler is built anew from the same object and method, which is enough to match the one
    // added in Start.
    if (m_Listening && m_Source != nullptr)
        m_Source->remove_SkinChanged(Game::Battle::BattleFigure::SkinEvent::Handler(this, &PaintMaterialColor::OnPaintApplied));
    m_Listening = false;
    // The renderer or its material may already be gone at this point, hence both checks.
    if (m_Renderer != nullptr)
        if (const Ref<NuvroEngine::Material> material = m_Renderer->sharedMaterial(); material != nullptr)
            material->SetColor(m_ColorProperty, m_StartColor);
}
} // namespace Game::Collection

NUVRO_SCRIPT_CLASS(Game::Collection::PaintColorEntry, ScriptRuntime::Object, "Game.Collection.dll", "Game.Collection", "PaintColorEntry")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Key", &Game::Collection::PaintColorEntry::Key);
    c.Field("Color", &Game::Collection::PaintColorEntry::Color);
}

NUVRO_SCRIPT_CLASS(Game::Collection::PaintMaterialColor, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "PaintMaterialColor")
{
    using Game::Collection::PaintMaterialColor;
    c.Field("Source", &PaintMaterialColor::m_Source);
    c.Field("Renderer", &PaintMaterialColor::m_Renderer);
    c.Field("Entries", &PaintMaterialColor::m_Entries);
    // Both values are worked out again in Start, so they are kept out of the serialized data.
    c.Field("m_ColorProperty", &PaintMaterialColor::m_ColorProperty, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_StartColor", &PaintMaterialColor::m_StartColor, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("Start", &PaintMaterialColor::Start);
    c.Method("OnDestroy", &PaintMaterialColor::OnDestroy);
    c.Method("OnPaintApplied", &PaintMaterialColor::OnPaintApplied);
}
