// The six effect markers are distinct component types: an object tagged with one is found
// by that type and by none of the other five.

#include <gtest/gtest.h>

#include <string>

#include "Game/AbilityEffects/EffectMarkers.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using namespace Game::AbilityEffects;
using MarkerGameObject = NuvroEngine::GameObject;
using ScriptRuntime::Ref;

// The marker checks read only through GetComponent, so they cover the lookup by type and nothing
// that a marker might do.
class EffectMarkersTest : public ScriptLoopTest
{
protected:
    // What GetComponent of each marker type finds on the object, in the order A to F.
    static std::string Found(const Ref<MarkerGameObject>& object)
    {
        // The position in this array decides the letter: index 0 reads as A and index 5 as F, so
        // reordering the lookups would change what each letter stands for.
        const bool found[] = {
            object->GetComponent<EffectMarkerA>() != nullptr, object->GetComponent<EffectMarkerB>() != nullptr,
            object->GetComponent<EffectMarkerC>() != nullptr, object->GetComponent<EffectMarkerD>() != nullptr,
            object->GetComponent<EffectMarkerE>() != nullptr, object->GetComponent<EffectMarkerF>() != nullptr,
        };
        std::string letters;
        // Only hits add a letter. With C and F present, indices 2 and 5 give 'A' + 2 and 'A' + 5,
        // so the result is "CF".
        for (size_t i = 0; i < std::size(found); ++i)
            if (found[i])
                letters += char('A' + i);
        // Empty when no marker is found.
        return letters;
    }
};

TEST_F(EffectMarkersTest, EachMarkerIsFoundByItsOwnTypeOnly)
{
    using AddMarker = bool (*)(MarkerGameObject&);
    // The lambdas capture nothing, so each converts to a plain function pointer and six different
    // template calls fit one table.
    const struct
    {
        AddMarker add;
        const char* expected;
    } cases[] = {
        {[](MarkerGameObject& o) { return o.AddComponent<EffectMarkerA>() != nullptr; }, "A"},
        {[](MarkerGameObject& o) { return o.AddComponent<EffectMarkerB>() != nullptr; }, "B"},
        {[](MarkerGameObject& o) { return o.AddComponent<EffectMarkerC>() != nullptr; }, "C"},
        {[](MarkerGameObject& o) { return o.AddComponent<EffectMarkerD>() != nullptr; }, "D"},
        {[](MarkerGameObject& o) { return o.AddComponent<EffectMarkerE>() != nullptr; }, "E"},
        {[](MarkerGameObject& o) { return o.AddComponent<EffectMarkerF>() != nullptr; }, "F"},
    };
    for (const auto& [add, expected] : cases)
    {
        // A new object for each case keeps the marker of the case before out of the result.
        Ref<MarkerGameObject> object = ScriptRuntime::New<MarkerGameObject>(System::String::New("tagged"));
        EXPECT_EQ("", Found(object)) << "an untagged object has no marker";
        ASSERT_TRUE(add(*object.Get())) << expected;
        // Comparing the whole string checks both halves at once: the own letter is there and the
        // other five are not.
        EXPECT_EQ(expected, Found(object));
        NuvroEngine::Object::DestroyImmediate(object.Get());
    }

    Ref<MarkerGameObject> all = ScriptRuntime::New<MarkerGameObject>(System::String::New("all"));
    // Added in reverse order on purpose of the comparison: Found goes from A to F, so the result
    // is "CF" whatever the order of adding.
    all->AddComponent<EffectMarkerF>();
    all->AddComponent<EffectMarkerC>();
    EXPECT_EQ("CF", Found(all)) << "markers on one object stay apart";
    NuvroEngine::Object::DestroyImmediate(all.Get());
}
} // namespace
