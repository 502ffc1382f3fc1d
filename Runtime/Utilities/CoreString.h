#pragma once
// The engine's byte string with a memory label. Up to 15 characters live inline.
// Interface: that of std::string, plus construction with a MemLabelId.

#include <string>
#include <string_view>

#include "Runtime/Memory/MemoryLabels.h"

namespace core
{
template<typename CharT>
class basic_string : public std::basic_string<CharT>
{
    using Base = std::basic_string<CharT>;

public:
    using Base::Base;
    basic_string() = default;
    explicit basic_string(MemLabelId label) : m_Label(label) {}
    basic_string(const Base& other) : Base(other) {}
    basic_string(Base&& other) : Base(std::move(other)) {}
    basic_string(const CharT* text, MemLabelId label) : Base(text), m_Label(label) {}
    basic_string(std::basic_string_view<CharT> text, MemLabelId label) : Base(text), m_Label(label) {}

    MemLabelId get_memory_label() const { return m_Label; }
    void set_memory_label(MemLabelId label) { m_Label = label; }

private:
    MemLabelId m_Label = kMemString;
};

using string = basic_string<char>;
using string_ref = std::string_view;
}
