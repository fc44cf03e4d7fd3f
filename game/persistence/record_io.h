#pragma once
// Internal to the records: one list of a record's members drives both reading
// and writing, so the two directions cannot drift apart.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "game/common/kestu_common.h"
#include "game/persistence/dictionary.h"

// Reads members into fields (missing or mistyped members give the accessors'
// missing results) or writes fields into members, in the order visited.
class MemberIO {
public:
    static MemberIO Reader(const Dictionary* dic) { return MemberIO(nullptr, dic); }
    static MemberIO Writer(Dictionary* dic) { return MemberIO(dic, nullptr); }

    void operator()(const char* key, int& value);
    void operator()(const char* key, double& value);
    void operator()(const char* key, bool& value);
    void operator()(const char* key, std::string& value);
    // A member that is written with a fixed value and never read back.
    void Constant(const char* key, int value);

    template <class ItemList>
    void List(const char* key, ItemList& list, eng::RefPtr<DicArray> (*toArray)(const ItemList&),
              ItemList (*fromArray)(const DicArray*)) {
        if (out_) {
            KestuCommon::SetArrayForDictionary(key, toArray(list).get(), out_);
        } else {
            list = fromArray(KestuCommon::GetArrayFromDictionary(key, in_));
        }
    }

private:
    MemberIO(Dictionary* out, const Dictionary* in) : out_(out), in_(in) {}
    Dictionary* out_;
    const Dictionary* in_;
};

template <class Item>
eng::RefPtr<DicArray> ItemsToArray(const std::vector<eng::RefPtr<Item>>& list) {
    eng::RefPtr<DicArray> array = DicArray::create();
    for (const auto& item : list) {
        if (!item) continue;
        eng::RefPtr<Dictionary> dic = Dictionary::create();
        MemberIO io = MemberIO::Writer(dic.get());
        item->Members(io);
        array->push(DicValue::Dic(dic));
    }
    return array;
}

// Elements that are not objects are skipped: they carry no item.
template <class Item>
std::vector<eng::RefPtr<Item>> ArrayToItems(const DicArray* array) {
    std::vector<eng::RefPtr<Item>> list;
    if (!array) return list;
    for (const DicValue& value : array->items()) {
        const Dictionary* dic = value.dicValue();
        if (!dic) continue;
        eng::RefPtr<Item> item = Item::create();
        MemberIO io = MemberIO::Reader(dic);
        item->Members(io);
        list.push_back(item);
    }
    return list;
}

// For each default item in order: the first stored item with the same id takes
// the code-owned fields (copy(stored, fromDefault)); a default with no stored
// twin is appended. Stored items unknown to the defaults stay as they are.
template <class Item, class Id, class Copy>
void MergeDefaultItems(std::vector<eng::RefPtr<Item>>& list, const std::vector<eng::RefPtr<Item>>& defaults,
                       Id Item::*id, Copy copy) {
    for (const auto& fromDefault : defaults) {
        auto stored = std::find_if(list.begin(), list.end(), [&](const eng::RefPtr<Item>& item) {
            return item && (*item).*id == (*fromDefault).*id;
        });
        if (stored != list.end()) {
            copy(**stored, *fromDefault);
        } else {
            list.push_back(fromDefault);
        }
    }
}
