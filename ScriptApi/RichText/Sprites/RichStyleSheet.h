#pragma once
// Named styles of rich text: each a pair of tag sequences inserted where a style tag
// opens and closes, found by the hash of the style's name. One style sheet is active for
// the whole program: the settings' primary style sheet, else the one at the resource path.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace RichText
{
class RichStyle : public ScriptRuntime::Object
{
public:
    template<typename T>
    using Ref = ScriptRuntime::Ref<T>;

    Ref<System::String> name() const { return m_Name; }
    // The hash follows only at the next RefreshStyle.
    void set_name(Ref<System::String> value);
    int32_t hashCode() const { return m_HashCode; }
    void set_hashCode(int32_t value) { m_HashCode = value; }
    Ref<System::String> openingDefinition() const { return m_OpeningDefinition; }
    Ref<System::String> closingDefinition() const { return m_ClosingDefinition; }
    Ref<ScriptRuntime::Array<int32_t>> openingTagArray() const { return m_OpeningTagArray; }
    Ref<ScriptRuntime::Array<int32_t>> closingTagArray() const { return m_ClosingTagArray; }
    // The name's hash and one element per UTF-16 unit of each definition; a null
    // definition gives an empty array.
    void RefreshStyle();

    Ref<System::String> m_Name;
    int32_t m_HashCode;
    Ref<System::String> m_OpeningDefinition;
    Ref<System::String> m_ClosingDefinition;
    Ref<ScriptRuntime::Array<int32_t>> m_OpeningTagArray;
    Ref<ScriptRuntime::Array<int32_t>> m_ClosingTagArray;
};

class RichStyleSheet : public NuvroEngine::ScriptableObject
{
public:
    template<typename T>
    using Ref = ScriptRuntime::Ref<T>;
    using StyleList = System::Collections::Generic::List<Ref<RichStyle>>;
    using StyleLookup = System::Collections::Generic::Dictionary<int32_t, Ref<RichStyle>>;

    static constexpr const char* kResourcePath = "RichText Styles";

    void ctor();
    // May be null.
    static Ref<RichStyleSheet> instance();
    // Null when absent or without a style sheet.
    static Ref<RichStyle> GetStyle(int32_t hashCode);
    void RekeyStyle(int32_t oldKey, int32_t newKey);
    static void RebuildStyles();
    static void LoadStyleDictionary();
    void BuildStyleLookup();
    // Forgets the active sheet (a restarted runtime).
    static void ResetStatics();

    Ref<StyleList> m_StyleList;
    Ref<StyleLookup> m_StyleLookup;
};
} // namespace RichText
