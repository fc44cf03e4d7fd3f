#pragma once
// The in-memory mirror of a record's JSON object, and its JSON text form.
//
// A Dictionary maps member names to values; a DicArray is an ordered list of
// values. Both are reference-counted so that a record, its accessors and the
// code showing a list can share one array. Members keep the order in which they
// were first set, so a record's stored text lists its members in table order.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/ref.h"

class Dictionary;
class DicArray;

// Truncation toward zero to a signed 32-bit integer, saturating at the limits
// (NaN gives 0).
int SaturatingTruncate32(double value);

// One value: the null placeholder, a number (its double and the double's
// saturating 32-bit truncation), a bool, a string, an array or a dictionary.
class DicValue {
public:
    enum class Kind { Null, Number, Bool, String, Array, Dic };

    DicValue() = default;  // the null placeholder
    static DicValue Number(double value);
    static DicValue Int(int value);
    static DicValue Bool(bool value);
    static DicValue String(std::string value);
    static DicValue Array(eng::RefPtr<DicArray> value);
    static DicValue Dic(eng::RefPtr<Dictionary> value);

    Kind kind() const { return static_cast<Kind>(data_.index()); }
    bool is(Kind k) const { return kind() == k; }

    // Each answers the kind's zero value when the value is of another kind.
    double doubleValue() const;
    int intValue() const;
    bool boolValue() const;
    const std::string& stringValue() const;
    DicArray* arrayValue() const;
    Dictionary* dicValue() const;

private:
    struct Num {
        double value;
        int truncated;
    };
    std::variant<std::monostate, Num, bool, std::string, eng::RefPtr<DicArray>, eng::RefPtr<Dictionary>> data_;
};

class Dictionary : public eng::Ref {
public:
    static eng::RefPtr<Dictionary> create();

    // Null when the member is missing.
    const DicValue* find(const std::string& key) const;
    // Replaces a member of the same name in place, else appends.
    void set(const std::string& key, DicValue value);
    void remove(const std::string& key);
    void clear();

    std::size_t size() const { return members_.size(); }
    const std::vector<std::pair<std::string, DicValue>>& members() const { return members_; }

private:
    std::vector<std::pair<std::string, DicValue>> members_;
    std::unordered_map<std::string, std::size_t> index_;
};

class DicArray : public eng::Ref {
public:
    static eng::RefPtr<DicArray> create();

    void push(DicValue value) { items_.push_back(std::move(value)); }
    std::size_t size() const { return items_.size(); }
    const DicValue& at(std::size_t i) const { return items_.at(i); }
    const std::vector<DicValue>& items() const { return items_; }

private:
    std::vector<DicValue> items_;
};

// Parses JSON text; null unless the whole text is one JSON object.
eng::RefPtr<Dictionary> DictionaryFromJson(const std::string& text);
// Unformatted JSON text (no white space outside strings).
std::string DictionaryToJson(const Dictionary& dic);
// The text a number takes in stored JSON: whole numbers in int32 range as "%d",
// other whole numbers below 1e60 as "%.0f", anything else the shortest text that
// reads back to the same double. Non-finite values have no JSON form: infinities
// are written as the largest finite double of their sign, NaN as null.
std::string JsonNumberText(double value);
