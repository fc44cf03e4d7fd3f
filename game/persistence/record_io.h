#pragma once
// Internal to the records: one list of a record's members drives both reading
// and writing, so the two directions cannot drift apart.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "game/common/kestu_common.h"
#include "game/persistence/dictionary.h"
#include "game/persistence/find_item.h"

// Reads members into fields (missing or mistyped members give the accessors'
// missing results), writes fields into members, or checks that a dictionary
// carries every member of the right kind and in range, in the order visited.
// A number read from outside is brought into its member's range (logged); a
// check refuses it instead.
class MemberIO {
public:
    static MemberIO Reader(const Dictionary* dic) { return MemberIO(nullptr, dic, nullptr); }
    static MemberIO Writer(Dictionary* dic) { return MemberIO(dic, nullptr, nullptr); }
    // *problem gets the first fault found ("nGem: -5 is below 0"); it stays
    // empty when the dictionary is whole.
    static MemberIO Checker(const Dictionary* dic, std::string* problem) { return MemberIO(nullptr, dic, problem); }

    void operator()(const char* key, int& value, int least = INT_MIN, int most = INT_MAX);
    void operator()(const char* key, double& value, double least = -DBL_MAX, double most = DBL_MAX);
    // A check takes up to most, a read brings the value down to shownMost: a
    // store may hold more than the game can show, and keeps its form.
    void operator()(const char* key, double& value, double least, double most, double shownMost);
    void operator()(const char* key, bool& value);
    void operator()(const char* key, std::string& value);
    // value brought into [least, most] as a read does (logged when it moves), for
    // bounds a record applies after its members are read.
    static double Bounded(const char* key, double value, double least, double most);
    // A member that is written with a fixed value and never read back.
    void Constant(const char* key, int value);
    // A list of texts that stores of earlier versions lack: a missing member
    // reads as empty and an empty list is not written, so a record that never
    // had one keeps the stored form it had. Elements that are not texts are skipped.
    void OptionalTexts(const char* key, std::vector<std::string>& values);

    template <class Item>
    void List(const char* key, std::vector<eng::RefPtr<Item>>& list,
              eng::RefPtr<DicArray> (*toArray)(const std::vector<eng::RefPtr<Item>>&),
              std::vector<eng::RefPtr<Item>> (*fromArray)(const DicArray*)) {
        if (out_) {
            KestuCommon::SetArrayForDictionary(key, toArray(list).get(), out_);
        } else if (problem_) {
            CheckList<Item>(key);
        } else {
            list = fromArray(KestuCommon::GetArrayFromDictionary(key, in_));
        }
    }

    // Names the record being read in the log lines of values brought into range.
    class Context {
    public:
        explicit Context(const std::string& record);
        ~Context();
        Context(const Context&) = delete;
        Context& operator=(const Context&) = delete;

    private:
        std::string previous_;
    };

private:
    MemberIO(Dictionary* out, const Dictionary* in, std::string* problem) : out_(out), in_(in), problem_(problem) {}
    // The member's number when the check can go on with it, else null (fault noted).
    const DicValue* CheckMember(const char* key, int kind);
    void CheckNumber(const char* key, double least, double most);
    void Fault(const std::string& what);

    template <class Item>
    void CheckList(const char* key) {
        const DicValue* member = CheckMember(key, static_cast<int>(DicValue::Kind::Array));
        if (!member) return;
        for (const DicValue& element : member->arrayValue()->items()) {
            if (!problem_->empty()) return;
            if (!element.dicValue()) {
                Fault(std::string(key) + ": an element is not an object");
                return;
            }
            std::string inner;
            MemberIO check = Checker(element.dicValue(), &inner);
            eng::RefPtr<Item> item = Item::create();
            item->Members(check);
            if (!inner.empty()) Fault(std::string(key) + "." + inner);
        }
    }

    Dictionary* out_;
    const Dictionary* in_;
    std::string* problem_;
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
        if (Item* stored = FindItem(list, id, (*fromDefault).*id, SearchFrom::First)) {
            copy(*stored, *fromDefault);
        } else {
            list.push_back(fromDefault);
        }
    }
}
