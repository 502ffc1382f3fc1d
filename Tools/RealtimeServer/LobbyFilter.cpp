/*
 * Parses a filter text into a list of integer conditions and tests a room's properties against
 * that list. Parse drives the Tokens reader from left to right, one condition per pass of its
 * loop, and gives up at the first piece that does not fit. The finished filter owns copies of its
 * keys, so it does not depend on the text afterwards. Matches then only reads the list.
 */
#include "Tools/RealtimeServer/LobbyFilter.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace RealtimeServer
{
namespace
{
// Reads the text through one moving offset. A reader that finds no match leaves the offset where
// it was, apart from skipped blanks, so the parser can try another kind of token at the same
// place. The view does not own the text, which must outlive the reader.
class Tokens
{
public:
    explicit Tokens(std::string_view text) : m_Text(text) {}

    bool AtEnd()
    {
        SkipBlanks();
        return m_Offset == m_Text.size();
    }
    std::optional<std::string> Word()
    {
        SkipBlanks();
        const size_t start = m_Offset;
        while (m_Offset < m_Text.size() && (std::isalnum(static_cast<unsigned char>(m_Text[m_Offset])) || m_Text[m_Offset] == '_'))
            ++m_Offset;
        // The test for an empty word comes first, so the character at start is read only when
        // there is one. A leading digit is refused, which keeps numbers from passing as keys.
        if (start == m_Offset || std::isdigit(static_cast<unsigned char>(m_Text[start])))
        {
            m_Offset = start;
            return std::nullopt;
        }
        return std::string(m_Text.substr(start, m_Offset - start));
    }
    // Ignores the case of the text only, so the keyword must be given in capitals. A whole word is
    // compared: "ANDY" is not taken as AND followed by Y.
    bool Keyword(std::string_view keyword)
    {
        const size_t start = m_Offset;
        std::optional<std::string> word = Word();
        if (word && word->size() == keyword.size() &&
            std::equal(word->begin(), word->end(), keyword.begin(), [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; }))
            return true;
        m_Offset = start;
        return false;
    }
    std::optional<int32_t> Integer()
    {
        SkipBlanks();
        size_t offset = m_Offset;
        const bool negative = offset < m_Text.size() && m_Text[offset] == '-';
        if (negative)
            ++offset;
        int64_t value = 0;
        const size_t digits = offset;
        while (offset < m_Text.size() && std::isdigit(static_cast<unsigned char>(m_Text[offset])))
        {
            value = value * 10 + (m_Text[offset] - '0');
            // Checked after each digit, so a long run of digits cannot overflow the 64-bit value.
            // The limit is one above the largest int32_t because the sign is not applied yet:
            // 2147483648 passes here for the sake of -2147483648, and without a minus is refused
            // by the range check below.
            if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1)
                return std::nullopt;
            ++offset;
        }
        if (offset == digits)
            return std::nullopt;
        value = negative ? -value : value;
        if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        m_Offset = offset;
        return static_cast<int32_t>(value);
    }
    std::optional<std::string> Operator()
    {
        SkipBlanks();
        // The two-character operators come first. With "<" ahead of "<=", the text "<= 5" would
        // yield "<" and leave "= 5", which is no integer.
        for (const char* op : {"<=", ">=", "<>", "=", "<", ">"})
        {
            const std::string_view candidate(op);
            if (m_Text.substr(m_Offset, candidate.size()) == candidate)
            {
                m_Offset += candidate.size();
                return std::string(candidate);
            }
        }
        return std::nullopt;
    }

private:
    void SkipBlanks()
    {
        while (m_Offset < m_Text.size() && (m_Text[m_Offset] == ' ' || m_Text[m_Offset] == '\t'))
            ++m_Offset;
    }

    std::string_view m_Text;
    size_t m_Offset = 0;
};
} // namespace

std::optional<LobbyFilter> LobbyFilter::Parse(std::string_view text)
{
    LobbyFilter filter;
    Tokens tokens(text);
    if (tokens.AtEnd())
        return filter;
    do
    {
        std::optional<std::string> key = tokens.Word();
        // With the keywords barred as keys, "AND = 1" is refused.
        if (!key || *key == "AND" || *key == "BETWEEN")
            return std::nullopt;
        Condition condition{*key, Op::Between, 0, 0};
        if (tokens.Keyword("BETWEEN"))
        {
            // The AND between the bounds is consumed here, so the loop's own test sees only an AND
            // that follows a complete condition.
            std::optional<int32_t> low = tokens.Integer();
            if (!low || !tokens.Keyword("AND"))
                return std::nullopt;
            std::optional<int32_t> high = tokens.Integer();
            if (!high)
                return std::nullopt;
            condition.low = *low;
            condition.high = *high;
        }
        else
        {
            std::optional<std::string> op = tokens.Operator();
            std::optional<int32_t> value = op ? tokens.Integer() : std::nullopt;
            if (!value)
                return std::nullopt;
            condition.low = condition.high = *value;
            // Operator returns one of six texts, so what is left for the last branch is ">=".
            condition.op = *op == "=" ? Op::Equal
                         : *op == "<>" ? Op::NotEqual
                         : *op == "<" ? Op::Less
                         : *op == ">" ? Op::Greater
                         : *op == "<=" ? Op::LessOrEqual
                                       : Op::GreaterOrEqual;
        }
        filter.m_Conditions.push_back(std::move(condition));
    } while (tokens.Keyword("AND"));
    // Text left after the last condition refuses the whole filter: "A = 1 OR 1 = 1" stops at "OR".
    if (!tokens.AtEnd())
        return std::nullopt;
    return filter;
}

// Stops at the first condition that is not met. With no conditions the loop is skipped and the
// room matches.
bool LobbyFilter::Matches(const Realtime::PropertyTable& properties, const std::vector<std::string>& lobbyKeys) const
{
    for (const Condition& condition : m_Conditions)
    {
        if (std::find(lobbyKeys.begin(), lobbyKeys.end(), condition.key) == lobbyKeys.end())
            return false;
        const std::optional<int32_t> value = properties.GetInt(condition.key);
        // A key without an integer value fails every operator, "<>" included.
        if (!value)
            return false;
        bool met = false;
        switch (condition.op)
        {
        case Op::Equal: met = *value == condition.low; break;
        case Op::NotEqual: met = *value != condition.low; break;
        case Op::Less: met = *value < condition.low; break;
        case Op::Greater: met = *value > condition.low; break;
        case Op::LessOrEqual: met = *value <= condition.low; break;
        case Op::GreaterOrEqual: met = *value >= condition.low; break;
        // Both bounds count, so BETWEEN 7 AND 13 takes 7 and 13, while BETWEEN 13 AND 7 takes no
        // value.
        case Op::Between: met = condition.low <= *value && *value <= condition.high; break;
        }
        if (!met)
            return false;
    }
    return true;
}
} // namespace RealtimeServer
