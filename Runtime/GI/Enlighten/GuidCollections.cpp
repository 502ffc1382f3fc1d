#include "Runtime/GI/Enlighten/GuidCollections.h"

Hash128 HashIntPair(int32_t a, int32_t b)
{
    Hash128 hash;
    hash.AppendValue(a);
    hash.AppendValue(b);
    return hash;
}

size_t GuidSortedVector::LowerBound(const Geo::GeoGuid& key) const
{
    gi_keys::KeyWords wanted = gi_keys::ReadKey(&key);
    const Geo::GeoGuid* found = std::lower_bound(m_Keys.begin(), m_Keys.end(), wanted, [](const Geo::GeoGuid& element, const gi_keys::KeyWords& k) {
        return gi_keys::KeyLess(gi_keys::ReadKey(&element), k);
    });
    return static_cast<size_t>(found - m_Keys.begin());
}

std::pair<GuidSortedVector::iterator, bool> GuidSortedVector::Insert(const Geo::GeoGuid& key)
{
    size_t index = LowerBound(key);
    if (index < m_Keys.size() && gi_keys::KeyEqual(gi_keys::ReadKey(&m_Keys[index]), gi_keys::ReadKey(&key)))
        return {m_Keys.begin() + index, false};
    iterator inserted = m_Keys.insert(m_Keys.begin() + index, key);
    return {inserted, true};
}

bool GuidSortedVector::Erase(const Geo::GeoGuid& key)
{
    size_t index = LowerBound(key);
    if (index >= m_Keys.size() || !gi_keys::KeyEqual(gi_keys::ReadKey(&m_Keys[index]), gi_keys::ReadKey(&key)))
        return false;
    m_Keys.erase(m_Keys.begin() + index);
    return true;
}

bool GuidSortedVector::Contains(const Geo::GeoGuid& key) const
{
    size_t index = LowerBound(key);
    return index < m_Keys.size() && gi_keys::KeyEqual(gi_keys::ReadKey(&m_Keys[index]), gi_keys::ReadKey(&key));
}
