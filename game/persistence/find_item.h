#pragma once
// The item of a record's list whose id member holds value, or null; null
// entries are passed over. Each list has its end to search from: where an id
// comes twice, the item nearest that end answers.
#include <algorithm>
#include <vector>

#include "engine/core/ref.h"

enum class SearchFrom { First, Last };

template <class Item, class Id, class Value>
Item* FindItem(const std::vector<eng::RefPtr<Item>>& list, Id Item::*id, const Value& value, SearchFrom from) {
    const auto holds = [&](const eng::RefPtr<Item>& item) { return item && (*item).*id == value; };
    if (from == SearchFrom::First) {
        const auto it = std::find_if(list.begin(), list.end(), holds);
        return it == list.end() ? nullptr : it->get();
    }
    const auto it = std::find_if(list.rbegin(), list.rend(), holds);
    return it == list.rend() ? nullptr : it->get();
}
