#pragma once
// The content manifest: the literals the game's content takes from data rather than
// from code (texts, markers, table names), one "key = value" a line. Blank lines and
// lines starting with "#" are skipped; a key may repeat, its values collect in order.
// Keys are named by their area ("core.title-marker").
//
// The content areas read the values they need; a key no area asks for is an error once
// every area ran, so that a misspelt key cannot go unnoticed.

#include <map>
#include <set>
#include <string>
#include <vector>

class ContentManifest
{
public:
    // False with "line N: ..." for a line that is no "key = value" or has an empty key.
    bool Parse(const std::string& text, std::string& error);

    // The key's one value; an error is noted when the key is missing or repeats.
    std::string Text(const std::string& key);
    // The key's values in order; an error is noted when the key is missing.
    std::vector<std::string> List(const std::string& key);
    // Whether the manifest holds the key (marks nothing as read).
    bool Has(const std::string& key) const { return m_Values.count(key) != 0; }

    // Errors noted by the reads, in order.
    const std::vector<std::string>& Errors() const { return m_Errors; }
    // One message per key no read asked for ("line N: no content area reads KEY"), in
    // the order of the lines the keys first stand on.
    std::vector<std::string> UnreadKeys() const;

private:
    std::map<std::string, std::vector<std::string>> m_Values;
    std::map<std::string, int> m_FirstLines;
    std::set<std::string> m_Read;
    std::vector<std::string> m_Errors;
};
