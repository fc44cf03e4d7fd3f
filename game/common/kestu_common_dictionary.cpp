// The record dictionary accessors of KestuCommon. A member of another kind than
// the one asked for reads as missing, so a hand-edited or foreign text cannot
// turn a string into a number or an object into a list.
#include "engine/services/log.h"
#include "game/common/kestu_common.h"
#include "game/persistence/dictionary.h"

namespace {

const DicValue* Member(const std::string& key, const Dictionary* dic, DicValue::Kind kind) {
    if (!dic) return nullptr;
    const DicValue* value = dic->find(key);
    return value && value->is(kind) ? value : nullptr;
}

// The dictionary shares the given object. A null one removes the member: it then
// reads as missing, as it would had it never been set.
template <class T>
void SetShared(const std::string& key, T* value, Dictionary* dic, DicValue (*wrap)(eng::RefPtr<T>)) {
    if (!dic) return;
    if (value) {
        dic->set(key, wrap(eng::RefPtr<T>(value)));
    } else {
        dic->remove(key);
    }
}

}  // namespace

int KestuCommon::GetIntFromDictionary(const std::string& key, const Dictionary* dic) {
    const DicValue* v = Member(key, dic, DicValue::Kind::Number);
    return v ? v->intValue() : -1;
}

double KestuCommon::GetDoubleFromDictionary(const std::string& key, const Dictionary* dic) {
    const DicValue* v = Member(key, dic, DicValue::Kind::Number);
    return v ? v->doubleValue() : 0.0;
}

std::string KestuCommon::GetStringFromDictionary(const std::string& key, const Dictionary* dic) {
    const DicValue* v = Member(key, dic, DicValue::Kind::String);
    return v ? v->stringValue() : std::string();
}

bool KestuCommon::GetBoolFromDictionary(const std::string& key, const Dictionary* dic) {
    const DicValue* v = Member(key, dic, DicValue::Kind::Bool);
    return v ? v->boolValue() : false;
}

DicArray* KestuCommon::GetArrayFromDictionary(const std::string& key, const Dictionary* dic) {
    const DicValue* v = Member(key, dic, DicValue::Kind::Array);
    if (!v) {
        eng::logLine("return 0");
        return nullptr;
    }
    return v->arrayValue();
}

Dictionary* KestuCommon::GetDicFromDictionary(const std::string& key, const Dictionary* dic) {
    const DicValue* v = Member(key, dic, DicValue::Kind::Dic);
    return v ? v->dicValue() : nullptr;
}

void KestuCommon::SetIntForDictionary(const std::string& key, int value, Dictionary* dic) {
    if (dic) dic->set(key, DicValue::Int(value));
}

void KestuCommon::SetDoubleForDictionary(const std::string& key, double value, Dictionary* dic) {
    if (dic) dic->set(key, DicValue::Number(value));
}

void KestuCommon::SetStringForDictionary(const std::string& key, const std::string& value, Dictionary* dic) {
    if (dic) dic->set(key, DicValue::String(value));
}

void KestuCommon::SetBoolForDictionary(const std::string& key, bool value, Dictionary* dic) {
    if (dic) dic->set(key, DicValue::Bool(value));
}

void KestuCommon::SetArrayForDictionary(const std::string& key, DicArray* value, Dictionary* dic) {
    SetShared(key, value, dic, &DicValue::Array);
}

void KestuCommon::SetDicForDictionary(const std::string& key, Dictionary* value, Dictionary* dic) {
    SetShared(key, value, dic, &DicValue::Dic);
}
