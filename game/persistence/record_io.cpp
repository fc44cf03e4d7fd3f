#include "game/persistence/record_io.h"

void MemberIO::operator()(const char* key, int& value) {
    if (out_) {
        KestuCommon::SetIntForDictionary(key, value, out_);
    } else {
        value = KestuCommon::GetIntFromDictionary(key, in_);
    }
}

void MemberIO::operator()(const char* key, double& value) {
    if (out_) {
        KestuCommon::SetDoubleForDictionary(key, value, out_);
    } else {
        value = KestuCommon::GetDoubleFromDictionary(key, in_);
    }
}

void MemberIO::operator()(const char* key, bool& value) {
    if (out_) {
        KestuCommon::SetBoolForDictionary(key, value, out_);
    } else {
        value = KestuCommon::GetBoolFromDictionary(key, in_);
    }
}

void MemberIO::operator()(const char* key, std::string& value) {
    if (out_) {
        KestuCommon::SetStringForDictionary(key, value, out_);
    } else {
        value = KestuCommon::GetStringFromDictionary(key, in_);
    }
}

void MemberIO::Constant(const char* key, int value) {
    if (out_) KestuCommon::SetIntForDictionary(key, value, out_);
}
