#pragma once
// Follows the paint a battle figure wears with the colour of a shared material: each paint
// id of the entries has its colour, a paint without an entry keeps the colour as it is, and
// no paint counts as id -1. The material gets its starting colour back when the component
// goes (until then every object sharing it shows the change).

#include <cstdint>

#include "Game/Battle/BattleFigure.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Game::Collection
{
class PaintColorEntry : public ScriptRuntime::Object
{
public:
    int32_t Key;
    NuvroEngine::Color Color;
};

class PaintMaterialColor : public NuvroEngine::NovaBehaviour
{
public:
    using EntryList = System::Collections::Generic::List<ScriptRuntime::Ref<PaintColorEntry>>;

    static constexpr const char* kColorProperty = "_Color";
    static constexpr const char* kPaintLog = "PaintMaterialColor: paint ";
    static constexpr int32_t kNoPaintKey = -1;

    void Start();
    void OnDestroy();
    void OnPaintApplied(ScriptRuntime::Ref<Game::Figures::FigurePaint> paint);

    ScriptRuntime::Ref<Game::Battle::BattleFigure> m_Source;
    ScriptRuntime::Ref<NuvroEngine::Renderer> m_Renderer;
    ScriptRuntime::Ref<EntryList> m_Entries;
    int32_t m_ColorProperty;
    NuvroEngine::Color m_StartColor;

private:
    bool m_Listening = false;
};
} // namespace Game::Collection
