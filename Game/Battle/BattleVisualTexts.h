#pragma once
// The texts the battle's visuals pass to the engine and the game's services: animator
// states and layers, cue names, pooled resource paths, sound names, localisation keys,
// tags and layer names, and the ids of their tweens.

#include <cstdint>

namespace Game::Battle::VisualTexts
{
// Figure animator states and layers.
inline constexpr const char* kMinorHitState = "HitMinor";
inline constexpr const char* kMajorHitState = "HitMajor";
inline constexpr const char* kKnockoutState = "Knockout";
inline constexpr const char* kRecoverState = "Recover";
inline constexpr const char* kLayerA = "LayerA";
inline constexpr const char* kLayerB = "LayerB";
inline constexpr const char* kLayerC = "LayerC";
inline constexpr const char* kLayerD = "LayerD";

// Material properties of the figure models.
inline constexpr const char* kFlashColorProperty = "_FlashColor";
inline constexpr const char* kSecondaryTextureProperty = "_SecondTex";

// Objects and cues.
inline constexpr const char* kCameraAnchorName = "CameraAnchor";
inline constexpr const char* kVanishCue = "Vanish";
inline constexpr const char* kIntroCue = "IntroDone";
inline constexpr const char* kReleaseCue = "Release";

// Pooled effects.
inline constexpr const char* kMinorHitEffectPath = "Battle/Effects/HitMinor";
inline constexpr const char* kMajorHitEffectPath = "Battle/Effects/HitMajor";
inline constexpr const char* kVanishEffectPath = "Battle/Effects/Vanish";
inline constexpr const char* kDamageEffectPath = "Battle/Effects/Damage";
inline constexpr const char* kAvoidEffectPath = "Battle/Effects/Avoid";
inline constexpr const char* kDamagePopupPath = "Battle/DamagePopup";

// Sounds.
inline constexpr const char* kVanishSound = "battle_vanish";
inline constexpr const char* kAvoidSound = "battle_avoid";
inline constexpr const char* kDefaultHitSound = "battle_hit";

// Texts of the battle table.
inline constexpr const char* kBattleTable = "Battle";
inline constexpr const char* kAvoidTextKey = "battle_avoided";
inline constexpr const char* kAmountWordKey = "battle_amount_word";
inline constexpr const char* kFixedNoticeKey = "battle_notice_fixed";
inline constexpr const char* kNoticeFormat = "{0}{1} {2}";
inline constexpr const char* kPositiveSign = "+";
inline constexpr const char* kOtherSign = "";
inline constexpr const char* kExtraFormat = "+{0}";

// The hit presenter and its popups.
inline constexpr const char* kPresenterObjectName = "BattleHitPresenter";
inline constexpr const char* kPopupState = "Popup";
inline constexpr const char* kHitPopupState = "PopupHit";
inline constexpr const char* kPopupMaterialFolder = "Battle/PopupMaterials/";
inline constexpr const char* kTextMaterialPath = "Battle/PopupMaterials/Words";

// The battle camera.
inline constexpr const char* kCloseShot = "close";
inline constexpr const char* kSplitShot = "split";
inline constexpr const char* kHandoverShot = "handover";
inline constexpr const char* kCutInLayerA = "CutInHiddenA";
inline constexpr const char* kCutInLayerB = "CutInHiddenB";
inline constexpr const char* kCameraHitShakeState = kMinorHitState;

// View support.
inline constexpr const char* kNotchedDeviceModel = "iPhone10,3";

// Tween ids.
inline constexpr int32_t kSlowMotionTweenId = 7101;
} // namespace Game::Battle::VisualTexts
