#pragma once
// A figure definition shown as a slowly turning 3D model wearing one of its paints, with the
// paint's icon, a label naming the paint's kind and a line saying whether the player has the
// figure. Reward and offer screens set the definition and the paint; a new definition builds
// a new model (with its own texture until a different paint is set), a new paint repaints
// the model and rewrites the labels.

#include "Game/Collection/PaintIcon.h"
#include "Game/Figures/FigureDefinition.h"
#include "Game/Figures/FigureModel.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Collection
{
class FigureTurntable : public NuvroEngine::NovaBehaviour
{
public:
    template<typename T>
    using Ref = ScriptRuntime::Ref<T>;

    static constexpr const char* kLayerName = "Turntable";
    static constexpr const char* kNormalPaintKey = "Turntable_NormalPaint";
    static constexpr const char* kSpecialPaintKey = "Turntable_SpecialPaint";
    static constexpr const char* kInPartyKey = "Turntable_InParty";
    static constexpr const char* kNotInPartyKey = "Turntable_NotInParty";
    static constexpr const char* kOtherSceneKey = "Turntable_OtherScene";
    // The two texts the info lines are formatted with ({0} and {1}).
    static constexpr const char* kFirstArgument = "<b>";
    static constexpr const char* kSecondArgument = "</b>";
    // The scene in which the line says whether the figure is in the party.
    static constexpr const char* kPartySceneName = "Map";
    static constexpr NuvroEngine::Vector3 kModelEuler{0.0f, -45.0f, 0.0f};

    void Show(Ref<Game::Figures::FigureDefinition> definition, Ref<Game::Figures::FigurePaint> paint);
    void Update();

    const Ref<Game::Figures::FigureDefinition>& Definition() const { return m_CurrentDefinition; }
    void SetDefinition(Ref<Game::Figures::FigureDefinition> value) { Show(std::move(value), m_CurrentPaint); }
    const Ref<Game::Figures::FigurePaint>& Paint() const { return m_CurrentPaint; }
    void SetPaint(Ref<Game::Figures::FigurePaint> value) { Show(m_CurrentDefinition, std::move(value)); }

    Ref<NuvroEngine::Transform> m_ModelParent;
    Ref<PaintIcon> m_PaintBadge;
    Ref<RichText::RichTextBase> m_PaintLabel;
    Ref<RichText::RichTextBase> m_InfoLabel;
    NuvroEngine::Color m_NormalPaintColour;
    NuvroEngine::Color m_SpecialPaintColour;
    NuvroEngine::Vector3 m_SpinRate;
    Ref<Game::Figures::FigureModel> m_Model;
    Ref<Game::Figures::FigureDefinition> m_CurrentDefinition;
    Ref<Game::Figures::FigurePaint> m_CurrentPaint;

private:
    void BuildModel();
    std::string InfoLine() const;
};

// The text with each "{0}" and "{1}" replaced by the two arguments.
std::string FormatTwo(std::string text, const std::string& first, const std::string& second);
} // namespace Game::Collection
