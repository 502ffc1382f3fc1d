#pragma once
// Test support: an accessory effect logic that records what the runner hands it, one line
// each ("apply 9 first IntValue=3", "undo 0 second IntValue=2", "cue Flash", "event Hit",
// "share 14", "release"), and the engine generator's value each apply drew. A test may hand
// it a step to run after each apply is recorded.

#include <functional>
#include <string>
#include <vector>

#include "Game/Battle/AccessoryGauge.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::Battle
{
class RecordingAccessoryEffectLogic : public AccessoryEffectLogic
{
public:
    RecordingAccessoryEffectLogic() : m_Replaced(AccessoryEffectLogic::Installed()) { AccessoryEffectLogic::Install(this); }
    ~RecordingAccessoryEffectLogic() override { AccessoryEffectLogic::Install(m_Replaced); }
    RecordingAccessoryEffectLogic(const RecordingAccessoryEffectLogic&) = delete;
    RecordingAccessoryEffectLogic& operator=(const RecordingAccessoryEffectLogic&) = delete;

    void Apply(AccessoryEffectRunner&, const AccessoryTarget& target, AccessoryEffect& record, bool undo) override
    {
        log.push_back(std::string(undo ? "undo " : "apply ") + std::to_string(record.Type) + (target.firstSide ? " first" : " second") +
                      " IntValue=" + std::to_string(record.IntValue));
        if (drawOnApply)
            draws.push_back(NuvroEngine::Random::value());
        if (onApply)
            onApply();
    }
    void ShareDamage(AccessoryEffectRunner&, AccessoryEffect& effect, DamageInfo&) override { log.push_back("share " + std::to_string(effect.Type)); }
    void ShowCue(AccessoryEffectRunner&, AccessoryVisualCue& cue) override
    {
        log.push_back("cue " + System::String::Utf8Of(cue.State));
    }
    void OnVisualEvent(AccessoryEffectRunner&, const std::string& name) override { log.push_back("event " + name); }
    void Release(AccessoryEffectRunner&) override { log.push_back("release"); }

    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }

    std::vector<std::string> log;
    bool drawOnApply = false;
    std::vector<float> draws;
    std::function<void()> onApply;

private:
    AccessoryEffectLogic* m_Replaced;
};
} // namespace Game::Battle
