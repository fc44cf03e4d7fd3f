/*
 * Converts between JSON text and reference-counted dictionaries and lists, and implements the
 * tagged value they hold. Reading parses the text into a cJSON tree, which JsonToValue and
 * ObjectToDictionary copy by calling each other, and the tree is then freed. Writing goes the
 * other way: ValueToJson and DictionaryToObject build a temporary tree that cJSON prints.
 * Dictionary keeps its members in a vector for order and their positions in index_ for lookup, so
 * a change to one must be matched in the other.
 */
#include "game/persistence/dictionary.h"

#include <cJSON.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

// Converting a double outside the int range is undefined in C++, so NaN and the limits are handled
// before the cast. 3000000000.0 gives 2147483647 and -2.7 gives -2.
int SaturatingTruncate32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

// Both forms are computed once here, so 2.9 answers 2.9 from doubleValue and 2 from intValue.
DicValue DicValue::Number(double value) {
    DicValue v;
    v.data_ = Num{value, SaturatingTruncate32(value)};
    return v;
}

DicValue DicValue::Int(int value) {
    DicValue v;
    v.data_ = Num{static_cast<double>(value), value};
    return v;
}

DicValue DicValue::Bool(bool value) {
    DicValue v;
    v.data_ = value;
    return v;
}

DicValue DicValue::String(std::string value) {
    DicValue v;
    v.data_ = std::move(value);
    return v;
}

// A null pointer leaves the null placeholder, so a value of kind Array holds a real list.
// ValueToJson relies on this when it dereferences arrayValue without a test; Dic keeps the same
// rule.
DicValue DicValue::Array(eng::RefPtr<DicArray> value) {
    DicValue v;
    if (value) v.data_ = std::move(value);
    return v;
}

DicValue DicValue::Dic(eng::RefPtr<Dictionary> value) {
    DicValue v;
    if (value) v.data_ = std::move(value);
    return v;
}

double DicValue::doubleValue() const {
    const Num* n = std::get_if<Num>(&data_);
    return n ? n->value : 0.0;
}

int DicValue::intValue() const {
    const Num* n = std::get_if<Num>(&data_);
    return n ? n->truncated : 0;
}

bool DicValue::boolValue() const {
    const bool* b = std::get_if<bool>(&data_);
    return b ? *b : false;
}

// The shared empty string gives the reference something lasting to refer to when the kind differs.
// A reference to a held string lasts only while this value is alive and unchanged.
const std::string& DicValue::stringValue() const {
    static const std::string empty;
    const std::string* s = std::get_if<std::string>(&data_);
    return s ? *s : empty;
}

// The pointer is borrowed: no reference is added for the caller, who must keep the list alive by
// other means.
DicArray* DicValue::arrayValue() const {
    const auto* a = std::get_if<eng::RefPtr<DicArray>>(&data_);
    return a ? a->get() : nullptr;
}

Dictionary* DicValue::dicValue() const {
    const auto* d = std::get_if<eng::RefPtr<Dictionary>>(&data_);
    return d ? d->get() : nullptr;
}

eng::RefPtr<Dictionary> Dictionary::create() { return eng::RefPtr<Dictionary>(new Dictionary()); }

// The result points into members_, so a later set that appends, a remove or a clear can leave it
// dangling.
const DicValue* Dictionary::find(const std::string& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &members_[it->second].second;
}

void Dictionary::set(const std::string& key, DicValue value) {
    auto it = index_.find(key);
    if (it != index_.end()) {
        // The position is untouched, so setting a, b, then a again keeps the order a, b with a's
        // new value.
        members_[it->second].second = std::move(value);
        return;
    }
    // The size before the append is the new member's position: with two members present it is 2.
    // Swapping these two lines would record a position one too high.
    index_.emplace(key, members_.size());
    members_.emplace_back(key, std::move(value));
}

void Dictionary::remove(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return;
    members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(it->second));
    // Erasing moves the later members down by one: after removing position 1 of four, old
    // positions 2 and 3 become 1 and 2. The index is rebuilt from the vector, so a removal costs
    // time in proportion to the size.
    index_.clear();
    for (std::size_t i = 0; i < members_.size(); ++i) index_.emplace(members_[i].first, i);
}

void Dictionary::clear() {
    members_.clear();
    index_.clear();
}

eng::RefPtr<DicArray> DicArray::create() { return eng::RefPtr<DicArray>(new DicArray()); }

namespace {

// Deleting the root frees its whole tree, so only roots belong in a CJsonPtr, not children already
// attached to a parent.
struct CJsonDeleter {
    void operator()(cJSON* item) const { cJSON_Delete(item); }
};
using CJsonPtr = std::unique_ptr<cJSON, CJsonDeleter>;

// cJSON refuses texts nested deeper than this; printing stops at the same depth
// (the root object is level 1), so what is printed can be read back, and a
// dictionary that holds itself cannot recurse without end.
constexpr int kMaxDepth = CJSON_NESTING_LIMIT;

eng::RefPtr<Dictionary> ObjectToDictionary(const cJSON* object);

DicValue JsonToValue(const cJSON* item) {
    if (cJSON_IsObject(item)) return DicValue::Dic(ObjectToDictionary(item));
    if (cJSON_IsArray(item)) {
        eng::RefPtr<DicArray> array = DicArray::create();
        for (const cJSON* child = item->child; child; child = child->next) array->push(JsonToValue(child));
        return DicValue::Array(array);
    }
    if (cJSON_IsString(item)) return DicValue::String(item->valuestring);
    if (cJSON_IsNumber(item)) return DicValue::Number(item->valuedouble);
    if (cJSON_IsBool(item)) return DicValue::Bool(cJSON_IsTrue(item));
    // JSON null ends here and becomes the null placeholder, so the member still exists and find
    // does not return null for it.
    return DicValue();
}

eng::RefPtr<Dictionary> ObjectToDictionary(const cJSON* object) {
    eng::RefPtr<Dictionary> dic = Dictionary::create();
    for (const cJSON* child = object->child; child; child = child->next) {
        // A repeated name goes through set, so the last value wins at the first position:
        // {"a":1,"b":2,"a":3} gives a=3, then b=2.
        if (child->string) dic->set(child->string, JsonToValue(child));
    }
    return dic;
}

cJSON* DictionaryToObject(const Dictionary& dic, int depth);

// Null when the value has no JSON form here (the member is then dropped).
cJSON* ValueToJson(const DicValue& value, int depth) {
    switch (value.kind()) {
    case DicValue::Kind::Null:
        return cJSON_CreateNull();
    case DicValue::Kind::Number:
        // Raw text makes cJSON print exactly what JsonNumberText chose instead of formatting the
        // number itself. cJSON copies the text, so the temporary string may go.
        return cJSON_CreateRaw(JsonNumberText(value.doubleValue()).c_str());
    case DicValue::Kind::Bool:
        return cJSON_CreateBool(value.boolValue());
    case DicValue::Kind::String:
        return cJSON_CreateString(value.stringValue().c_str());
    case DicValue::Kind::Array: {
        // Here depth is the level of the container holding this value. A container at the last
        // level may hold plain values, but a further list or dictionary is dropped.
        if (depth >= kMaxDepth) return nullptr;
        cJSON* array = cJSON_CreateArray();
        for (const DicValue& item : value.arrayValue()->items()) {
            // The array takes ownership of the child. A dropped item leaves no gap, so the items
            // after it move down.
            if (cJSON* child = ValueToJson(item, depth + 1)) cJSON_AddItemToArray(array, child);
        }
        return array;
    }
    case DicValue::Kind::Dic:
        if (depth >= kMaxDepth) return nullptr;
        return DictionaryToObject(*value.dicValue(), depth + 1);
    }
    return nullptr;
}

cJSON* DictionaryToObject(const Dictionary& dic, int depth) {
    cJSON* object = cJSON_CreateObject();
    for (const auto& member : dic.members()) {
        // The object copies the name and takes ownership of the child, so deleting the root later
        // frees it too.
        if (cJSON* child = ValueToJson(member.second, depth)) cJSON_AddItemToObject(object, member.first.c_str(), child);
    }
    return object;
}

}  // namespace

eng::RefPtr<Dictionary> DictionaryFromJson(const std::string& text) {
    const char* end = nullptr;
    // The false argument lets the parser stop after the first JSON value and report the place in
    // end, which the loop below needs. The length is passed, so no terminator is required.
    CJsonPtr root(cJSON_ParseWithLengthOpts(text.data(), text.size(), &end, false));
    if (!root || !cJSON_IsObject(root.get())) return nullptr;
    // Trailing bytes mean the text was cut or spliced: not one record.
    for (const char* p = end; p < text.data() + text.size(); ++p) {
        // Only JSON's four white space characters may follow: {"a":1} and a newline is accepted,
        // {"a":1}{"b":2} is refused.
        if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') return nullptr;
    }
    return ObjectToDictionary(root.get());
}

std::string DictionaryToJson(const Dictionary& dic) {
    CJsonPtr root(DictionaryToObject(dic, 1));
    char* printed = cJSON_PrintUnformatted(root.get());
    if (!printed) return "{}";
    std::string text(printed);
    // The buffer comes from cJSON's allocator and must go back through cJSON_free, after its text
    // has been copied.
    cJSON_free(printed);
    return text;
}

std::string JsonNumberText(double value) {
    if (std::isnan(value)) return "null";
    if (std::isinf(value)) value = value > 0 ? DBL_MAX : -DBL_MAX;
    char buf[80];
    // A whole number in int range survives truncation unchanged: 42 prints "42". 3000000000
    // saturates to 2147483647, differs, and goes on to the next test. Negative zero equals 0 and
    // prints "0".
    if (value == static_cast<double>(SaturatingTruncate32(value))) {
        std::snprintf(buf, sizeof buf, "%d", SaturatingTruncate32(value));
        return buf;
    }
    // The bound keeps the output within buf: below 1e60 there are at most 60 digits, plus a sign
    // and the terminator.
    if (value == std::floor(value) && std::fabs(value) < 1e60) {
        std::snprintf(buf, sizeof buf, "%.0f", value);
        return buf;
    }
    // Shortest of the three precisions that reads back to the same double.
    for (int precision = 15; precision < 17; ++precision) {
        // 0.1 already reads back at 15 digits and prints "0.1"; the sum 0.1 + 0.2 needs the
        // 17-digit fallback, which is enough for a double.
        std::snprintf(buf, sizeof buf, "%.*g", precision, value);
        if (std::strtod(buf, nullptr) == value) return buf;
    }
    std::snprintf(buf, sizeof buf, "%.17g", value);
    return buf;
}
