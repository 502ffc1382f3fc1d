#pragma once
// The item catalogue's record of an accessory, as a battle's accessory gauge holds it: the
// icon the gauge draws, the visual it spawns and where, the camera framing while it runs,
// and the numbers of its charge; and as the accessory screens show it: the model of the
// detail panel with its pose and placement, the view rig's two vectors, whether the
// inventory lists it, the shop's value and placement and the preview's pose and placement.
// It keeps the script namespace of the catalogue that lists it.

#include <cstdint>

#include "Game/Items/ItemDefinition.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::Core
{
class AccessoryItem : public Game::Items::ItemDefinition
{
public:
    // The screens' texts empty and the accessory listed in the inventory, then the item's
    // own defaults.
    void ctor();

    const ScriptRuntime::Ref<System::String>& IconSpriteName() const { return m_IconSpriteName; }
    // The battle cameras' framing offsets while the accessory runs: A for the first
    // side's camera, B for the second side's.
    NuvroEngine::Vector3 DisplayOffsetA() const { return m_DisplayOffsetA; }
    NuvroEngine::Vector3 DisplayOffsetB() const { return m_DisplayOffsetB; }
    // From the figure's position to where the visual is spawned, per side.
    NuvroEngine::Vector3 SpawnOffsetFirstSide() const { return m_SpawnOffsetFirstSide; }
    NuvroEngine::Vector3 SpawnOffsetSecondSide() const { return m_SpawnOffsetSecondSide; }
    // The charge at which the accessory is full (its 100 %), and the most it holds.
    int32_t MaxCharge() const { return m_MaxCharge; }
    int32_t ChargeCap() const { return m_ChargeCap; }
    // The pool's resource path of the accessory's visual.
    const ScriptRuntime::Ref<System::String>& VisualResourcePath() const { return m_VisualResourcePath; }
    // Idle, the charge grows by PassivePercent of MaxCharge every PassiveInterval seconds
    // (times the figure's factor); running, it falls by DrainPercent every DrainInterval.
    float PassiveInterval() const { return m_PassiveInterval; }
    float PassivePercent() const { return m_PassivePercent; }
    float DrainInterval() const { return m_DrainInterval; }
    float DrainPercent() const { return m_DrainPercent; }

    ScriptRuntime::Ref<System::String> m_IconSpriteName;
    NuvroEngine::Vector3 m_DisplayOffsetA;
    NuvroEngine::Vector3 m_DisplayOffsetB;
    NuvroEngine::Vector3 m_SpawnOffsetFirstSide;
    NuvroEngine::Vector3 m_SpawnOffsetSecondSide;
    int32_t m_MaxCharge;
    int32_t m_ChargeCap;
    ScriptRuntime::Ref<System::String> m_VisualResourcePath;
    float m_PassiveInterval;
    float m_PassivePercent;
    float m_DrainInterval;
    float m_DrainPercent;

    // The accessory screens' data.
    ScriptRuntime::Ref<System::String> ModelPath;
    ScriptRuntime::Ref<System::String> PoseState;
    float PoseTime;
    // Added to the detail panel's model position; the square one on screens whose long
    // side is below 1.45 times the short one.
    NuvroEngine::Vector3 ModelOffset;
    NuvroEngine::Vector3 ModelOffsetSquare;
    NuvroEngine::Vector3 RigVectorA;
    NuvroEngine::Vector3 RigVectorB;
    bool ShownInInventory;
    int32_t ShopValue;
    NuvroEngine::Vector3 ShopVectorA;
    NuvroEngine::Vector3 ShopVectorB;
    NuvroEngine::Vector3 ShopVectorC;
    ScriptRuntime::Ref<System::String> PreviewState;
    NuvroEngine::Vector3 PreviewPosition;
    NuvroEngine::Vector3 PreviewEuler;
    NuvroEngine::Vector3 PreviewScale;
};
} // namespace Game::Core
