/*
 * Checks the binding against a real effect whose asset exposes ten properties of known types and
 * order. The fixture builds that effect and captures what gets registered, Binding creates the
 * binding on first use, and Bind turns attribute text into a record ready for reading, writing or
 * naming. The tests then follow a curve's life: registration, path to attribute, attribute to
 * word, values in and out, and word back to path. Expected indexes and words depend on the order
 * in which SetUp exposes the properties.
 */
#include "Modules/VFX/VisualEffectAnimationBinding.h"

#include <gtest/gtest.h>

#include <string>

#include "Modules/VFX/Public/VisualEffect.h"
#include "Modules/VFX/VFXTestSupport.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Utilities/CRC32.h"

using KolvexAnimation::BoundCurveRecord;

namespace
{
// Stands in for the animation module; its presence is all that registration checks.
class TestAnimation : public IAnimation
{
};

// The arguments of the latest registrar call; the defaults show that none has happened.
struct Registration
{
    const TypeRecord* type = nullptr;
    int bindingType = -1;
    KolvexAnimation::IGenericBinding* binding = nullptr;
};
// Lives outside the fixture because the registrar lambda captures nothing.
Registration s_Registration;

class VisualEffectAnimationBindingTest : public VFXObjectTest
{
protected:
    void RegisterTestClasses() override
    {
        VFXObjectTest::RegisterTestClasses();
        RegisterVisualEffectClass();
        RegisterVFXManagerClass();
    }
    void SetUp() override
    {
        VFXObjectTest::SetUp();
        // Clears what an earlier test recorded, so a null binding really means no registration in
        // this one.
        s_Registration = Registration();
        KolvexAnimation::SetPropertyBindingRegistrar([](const TypeRecord* type, int bindingType, KolvexAnimation::IGenericBinding* binding) {
            s_Registration = {type, bindingType, binding};
        });
        m_Asset = NewObject<VisualEffectAsset>();
        // Float: Rate, Size; Vector2f: Offset; Vector3f: Position, Scale, Velocity; Vector4f:
        // Tint; Int: Count; a texture and a mesh.
        Expose("Rate", VFXValueType::kFloat);
        Expose("Size", VFXValueType::kFloat);
        Expose("Offset", VFXValueType::kVector2f);
        // Sheet indexes count within one type in the order exposed: Position is 0, Scale 1 and
        // Velocity 2 in the Vector3f array. Reordering these calls breaks the paths the tests
        // expect.
        Expose("Position", VFXValueType::kVector3f);
        Expose("Scale", VFXValueType::kVector3f);
        Expose("Velocity", VFXValueType::kVector3f);
        Expose("Tint", VFXValueType::kVector4f);
        Expose("Count", VFXValueType::kInt);
        Expose("MainTex", VFXValueType::kTexture2D);
        Expose("Shape", VFXValueType::kMesh);
        // The effect is created after the exposing calls, so the asset it is pointed at already
        // lists every property.
        m_Effect = NewObject<VisualEffect>();
        m_Effect->SetAssetInstanceID(m_Asset->GetInstanceID());
        m_Effect->RegisterWithManager();
    }
    void TearDown() override
    {
        Object::DestroyPersistentAware(m_Effect);
        Object::DestroyPersistentAware(m_Asset);
        // Clean-up unregisters through the registrar, so it has to run before the registrar is
        // reset below.
        CleanupVisualEffectAnimationBinding();
        // The interface points at a member of this fixture and must not outlive it. The
        // registration test also relies on starting without an animation module.
        SetIAnimation(nullptr);
        KolvexAnimation::SetPropertyBindingRegistrar(nullptr);
        VFXObjectTest::TearDown();
    }
    void Expose(const char* name, int32_t type)
    {
        VisualEffectInfo& infos = m_Asset->GetInfos();
        // Taken before the push, so it is the index the new expression will get and the one the
        // mapping refers to.
        const int32_t index = int32_t(infos.m_Expressions.m_Expressions.size());
        infos.m_Expressions.m_Expressions.push_back(MakeVFXExpression(1, m_NextWord, 0, 0, 0, type));
        infos.m_ExposedExpressions.push_back(MakeVFXMapping(name, index));
        // Values are packed without gaps: Rate takes word 0, Size 1, Offset 2 and 3, so Position
        // starts at 4.
        m_NextWord += int32_t(VFXValueType::GetWordCountQuiet(type));
    }
    const VisualEffectAnimationBinding& Binding()
    {
        // Created on demand rather than in SetUp, so a test can first observe the state without a
        // binding.
        if (GetVisualEffectAnimationBinding() == nullptr)
        {
            SetIAnimation(&m_Animation);
            RegisterVisualEffectAnimationBinding();
        }
        return *GetVisualEffectAnimationBinding();
    }
    // Binds the attribute as the animation system does; the word lands in propertyIndex.
    BoundCurveRecord Bind(const char* attribute, const TypeRecord** type = nullptr)
    {
        BoundCurveRecord record;
        record.target = m_Effect;
        EXPECT_TRUE(Binding().GenerateBinding(attribute, false, record));
        // The record is both input and output here: its hash is read and its propertyIndex
        // receives the word. When nothing binds, propertyIndex keeps its default. A successful
        // property bind also sets the override flag on the shared effect.
        const TypeRecord* bound = Binding().GetBoundValue(m_Effect, record, record.propertyIndex);
        if (type != nullptr)
            *type = bound;
        return record;
    }
    bool Overridden(const char* name)
    {
        const VFXExposedPropertyTable& table = m_Effect->GetExposedProperties();
        // The name must be one that SetUp exposes, since the result of Find is used as an index
        // unchecked.
        return table.IsOverridden(size_t(table.Find(GetPropertyNameID(name))));
    }

    TestAnimation m_Animation;
    VisualEffectAsset* m_Asset = nullptr;
    VisualEffect* m_Effect = nullptr;
    int32_t m_NextWord = 0;
};
} // namespace

TEST_F(VisualEffectAnimationBindingTest, RegisteredUnderTypeThirtyEightOnlyWithAnAnimationModule)
{
    // No interface is set yet, so this call must leave everything untouched.
    RegisterVisualEffectAnimationBinding();
    EXPECT_EQ(GetVisualEffectAnimationBinding(), nullptr);
    EXPECT_EQ(s_Registration.binding, nullptr);
    Binding();
    EXPECT_EQ(s_Registration.type, VisualEffect::GetTypeStatic());
    EXPECT_EQ(s_Registration.bindingType, 38);
    EXPECT_EQ(s_Registration.binding, GetVisualEffectAnimationBinding());
    CleanupVisualEffectAnimationBinding();
    EXPECT_EQ(GetVisualEffectAnimationBinding(), nullptr);
    // Clean-up reports a null binding to the registrar, which overwrites the pointer recorded
    // above.
    EXPECT_EQ(s_Registration.binding, nullptr);
}

TEST_F(VisualEffectAnimationBindingTest, PathsGiveTheNamedEntryWithItsComponentSuffix)
{
    // The empty results cover separate refusals: index 5 in an array of two Floats, a negative
    // index, an index without its closing bracket, an array that is not a float kind, and a path
    // outside the sheet. A path without a suffix gives the bare name, "Position" and not
    // "Position.x".
    const struct
    {
        const char* path;
        const char* attribute;
    } cases[] = {
        {"m_Enabled", "m_Enabled"},
        {"m_PropertySheet.m_Vector3f.m_Array.Array.data[2].m_Value.y", "Velocity.y"},
        {"m_PropertySheet.m_Vector3f.m_Array.Array.data[0].m_Value", "Position"},
        {"m_PropertySheet.m_Float.m_Array.Array.data[1].m_Value", "Size"},
        {"m_PropertySheet.m_Vector4f.m_Array.Array.data[0].m_Value.w", "Tint.w"},
        {"m_PropertySheet.m_Float.m_Array.Array.data[5].m_Value", ""},
        {"m_PropertySheet.m_Float.m_Array.Array.data[-1].m_Value", ""},
        {"m_PropertySheet.m_Vector2f.m_Array.Array.data[0", ""},
        {"m_PropertySheet.m_Int.m_Array.Array.data[0].m_Value", ""},
        {"m_Asset", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(VisualEffectAnimationBinding::GetAttributeNameFromPath(*m_Effect, c.path).c_str()), c.attribute) << c.path;
}

TEST_F(VisualEffectAnimationBindingTest, AttributesBindTheirComponentAndMarkThePropertyOverridden)
{
    const TypeRecord* floatType = GetCoreValueType("float");
    // Rows with a null type leave name id and component at 0, because the word is compared for
    // bound rows alone. MainTex and Shape are exposed yet refused for their type, whereas no
    // property is called Missing.
    const struct
    {
        const char* attribute;
        const TypeRecord* type;
        int32_t nameId;
        uint32_t component;
    } cases[] = {
        {"Velocity.y", floatType, GetPropertyNameID("Velocity"), 1},
        {"Offset", floatType, GetPropertyNameID("Offset"), 0},
        {"Tint.w", floatType, GetPropertyNameID("Tint"), 3},
        {"Count", floatType, GetPropertyNameID("Count"), 0},
        {"MainTex", nullptr, 0, 0},
        {"Shape", nullptr, 0, 0},
        {"Missing", nullptr, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        const TypeRecord* type = nullptr;
        const BoundCurveRecord record = Bind(c.attribute, &type);
        // Confirms that the hash made from name and suffix in two pieces equals the hash of the
        // whole text.
        EXPECT_EQ(record.attributeHash, CRC32::ComputeText(c.attribute));
        EXPECT_EQ(type, c.type);
        if (c.type != nullptr)
        {
            EXPECT_EQ(uint32_t(record.propertyIndex), (c.component << 28) | ((uint32_t(c.nameId) & 0x7FFFFFFu) << 1));
        }
    }
    // The flags add up over the loop, since all rows bind on the same effect. Position appears in
    // no row and so stays unmarked.
    EXPECT_TRUE(Overridden("Velocity"));
    EXPECT_TRUE(Overridden("Count")) << "bound although its values are never read or written";
    EXPECT_FALSE(Overridden("MainTex"));
    EXPECT_FALSE(Overridden("Position"));

    BoundCurveRecord reference;
    // Set by hand because GenerateBinding ignores its bool argument. Rate is a bindable Float, so
    // the null result can come from this flag alone.
    reference.isObjectReference = 1;
    ASSERT_TRUE(Binding().GenerateBinding("Rate", true, reference));
    int32_t word = 0;
    EXPECT_EQ(Binding().GetBoundValue(m_Effect, reference, word), nullptr) << "object-reference curves are not bound";
}

TEST_F(VisualEffectAnimationBindingTest, ValuesGoStraightIntoTheEffectsValues)
{
    BoundCurveRecord velocityY = Bind("Velocity.y");
    Binding().SetFloatValue(velocityY, 2.5f);
    EXPECT_EQ(Binding().GetFloatValue(velocityY), 2.5f);
    const VFXExposedPropertyTable& table = m_Effect->GetExposedProperties();
    const int32_t velocity = table.Find(GetPropertyNameID("Velocity"));
    // Reads the storage directly instead of through the binding: of Velocity's three words, index
    // 1 is y.
    EXPECT_EQ(VFXBitsFloat(table.GetValues().GetWords(table.GetValueIndex(size_t(velocity)), 3)[1]), 2.5f);

    BoundCurveRecord count = Bind("Count");
    // Kept as a raw word, so the later comparison would notice even float bits written into the
    // integer.
    const uint32_t countBefore = table.GetValues().GetWords(table.GetValueIndex(size_t(table.Find(GetPropertyNameID("Count")))), 1)[0];
    Binding().SetFloatValue(count, 9.0f);
    EXPECT_EQ(Binding().GetFloatValue(count), 0.0f);
    EXPECT_EQ(table.GetValues().GetWords(table.GetValueIndex(size_t(table.Find(GetPropertyNameID("Count")))), 1)[0], countBefore);

    // A word naming the fifth component of a Float is no value.
    BoundCurveRecord beyond = Bind("Rate");
    // Rate is one word wide, so component 1 lies just past its end and the read falls back to 0.
    beyond.propertyIndex = int32_t(VisualEffectAnimationBinding::MakeWord(GetPropertyNameID("Rate"), 1));
    EXPECT_EQ(Binding().GetFloatValue(beyond), 0.0f);

    const TypeRecord* type = nullptr;
    BoundCurveRecord enabled = Bind("m_Enabled", &type);
    EXPECT_EQ(type, GetCoreValueType("bool"));
    // The index is signed and holds -1 here; the cast allows comparison with the unsigned word.
    EXPECT_EQ(uint32_t(enabled.propertyIndex), 0xFFFFFFFFu);
    const struct
    {
        float written;
        bool enabled;
    } writes[] = {{0.0f, false}, {0.5f, true}, {0.0f, false}, {-1.0f, true}};
    // The expected state flips on each row, so a write that had no effect would fail by the second
    // row at the latest. Reading back gives exactly 1 or 0, not the 0.5 or -1 written.
    for (const auto& w : writes)
    {
        Binding().SetFloatValue(enabled, w.written);
        EXPECT_EQ(m_Effect->GetEnabled(), w.enabled) << w.written;
        EXPECT_EQ(Binding().GetFloatValue(enabled), w.enabled ? 1.0f : 0.0f);
    }
}

TEST_F(VisualEffectAnimationBindingTest, BoundValuesNameTheirStoredPathAndAttribute)
{
    // The vector rows spell out their suffix because a bare "Offset" would come back as
    // "Offset.x". Size is a Float and carries none. Count binds but has no float path, so its row
    // expects empty text and skips the two checks that need one.
    const struct
    {
        const char* attribute;
        const char* path;
    } cases[] = {
        {"m_Enabled", "m_Enabled"},
        {"Tint.w", "m_PropertySheet.m_Vector4f.m_Array.Array.data[0].m_Value.w"},
        {"Velocity.y", "m_PropertySheet.m_Vector3f.m_Array.Array.data[2].m_Value.y"},
        {"Size", "m_PropertySheet.m_Float.m_Array.Array.data[1].m_Value"},
        {"Offset.x", "m_PropertySheet.m_Vector2f.m_Array.Array.data[0].m_Value.x"},
        {"Count", ""},
    };
    for (const auto& c : cases)
    {
        const BoundCurveRecord record = Bind(c.attribute);
        EXPECT_EQ(std::string(Binding().GetSerializedPropertyName(record).c_str()), c.path) << c.attribute;
        if (c.path[0] != '\0')
        {
            EXPECT_EQ(std::string(Binding().GetAttributeName(record).c_str()), c.attribute) << c.attribute;
            // Feeding the path back must give the original attribute, which ties the two
            // directions of naming together.
            EXPECT_EQ(std::string(VisualEffectAnimationBinding::GetAttributeNameFromPath(*m_Effect, c.path).c_str()), c.attribute) << "round trip";
        }
    }
}
