/*
 * Carries one member at a time between a record's field and its dictionary, in one of three modes.
 * The pointers set by the factory choose the mode: an output dictionary means write, otherwise a
 * problem text means check, otherwise read. Reads repair a number that is out of range and log it
 * under the current record's name, while checks leave the fields alone and note a fault. The first
 * fault stops the checks that follow, so the order of the visits decides which one is reported.
 */
#include "game/persistence/record_io.h"

#include <cmath>

#include "engine/services/log.h"

namespace {

// Main thread only, like every load.
std::string& CurrentRecord() {
    static std::string record;
    return record;
}

std::string NumberText(double value) { return JsonNumberText(value); }

// A number from outside, brought into [least, most]: infinities go to the
// nearer end, NaN to the least value. Logged, so a repaired value is seen once.
double BoundedValue(const char* key, double value, double least, double most) {
    double bounded = value;
    // NaN fails every comparison, so it needs its own test or it would pass through unchanged.
    // With the range 1..8, 12 becomes 8 and NaN becomes 1.
    if (std::isnan(value) || value < least) bounded = least;
    else if (value > most) bounded = most;
    if (bounded != value || std::isnan(value)) {
        eng::log("Stored %s member %s: %s is out of range; %s is used",
                 CurrentRecord().empty() ? "record" : CurrentRecord().c_str(), key,
                 std::isnan(value) ? "NaN" : std::isinf(value) ? (value > 0 ? "inf" : "-inf") : NumberText(value).c_str(),
                 NumberText(bounded).c_str());
    }
    return bounded;
}

}  // namespace

double MemberIO::Bounded(const char* key, double value, double least, double most) {
    return BoundedValue(key, value, least, most);
}

// The initialiser copies the outer name before the body replaces it, so contexts can nest,
// provided they end in reverse order.
MemberIO::Context::Context(const std::string& record) : previous_(CurrentRecord()) { CurrentRecord() = record; }

MemberIO::Context::~Context() { CurrentRecord() = previous_; }

void MemberIO::Fault(const std::string& what) {
    // Keeps the first fault; problem_ is set only in check mode, so no other mode may call this.
    if (problem_->empty()) *problem_ = what;
}

const DicValue* MemberIO::CheckMember(const char* key, int kind) {
    // After a fault the remaining members are not looked at, and null tells the caller to stop as
    // well.
    if (!problem_->empty()) return nullptr;
    const DicValue* member = in_ ? in_->find(key) : nullptr;
    if (!member) {
        Fault(std::string(key) + ": missing");
        return nullptr;
    }
    if (static_cast<int>(member->kind()) != kind) {
        Fault(std::string(key) + ": of the wrong kind");
        return nullptr;
    }
    return member;
}

void MemberIO::CheckNumber(const char* key, double least, double most) {
    const DicValue* member = CheckMember(key, static_cast<int>(DicValue::Kind::Number));
    if (!member) return;
    const double value = member->doubleValue();
    // Must come before the range tests: NaN is neither below least nor above most and would be
    // accepted.
    if (!std::isfinite(value)) {
        Fault(std::string(key) + ": not a finite number");
    } else if (value < least) {
        Fault(std::string(key) + ": " + NumberText(value) + " is below " + NumberText(least));
    } else if (value > most) {
        Fault(std::string(key) + ": " + NumberText(value) + " is above " + NumberText(most));
    }
}

void MemberIO::operator()(const char* key, int& value, int least, int most) {
    if (out_) {
        KestuCommon::SetIntForDictionary(key, value, out_);
    } else if (problem_) {
        CheckNumber(key, least, most);
    } else {
        // The truncation saturates at the int limits; a missing member reads -1.
        const double read = KestuCommon::GetIntFromDictionary(key, in_);
        // Both bounds are ints, so the cast back cannot overflow. A missing member with least 1
        // goes from -1 to 1 and is logged; with the default range it stays -1.
        value = static_cast<int>(BoundedValue(key, read, least, most));
    }
}

// Passing most twice gives the read and the check the same upper limit.
void MemberIO::operator()(const char* key, double& value, double least, double most) {
    (*this)(key, value, least, most, most);
}

void MemberIO::operator()(const char* key, double& value, double least, double most, double shownMost) {
    if (out_) {
        KestuCommon::SetDoubleForDictionary(key, value, out_);
    } else if (problem_) {
        CheckNumber(key, least, most);
    } else {
        // Only the read uses shownMost; a value between shownMost and most passes a check but is
        // lowered here, with a log line.
        value = BoundedValue(key, KestuCommon::GetDoubleFromDictionary(key, in_), least, shownMost);
    }
}

void MemberIO::operator()(const char* key, bool& value) {
    if (out_) {
        KestuCommon::SetBoolForDictionary(key, value, out_);
    } else if (problem_) {
        CheckMember(key, static_cast<int>(DicValue::Kind::Bool));
    } else {
        value = KestuCommon::GetBoolFromDictionary(key, in_);
    }
}

void MemberIO::operator()(const char* key, std::string& value) {
    if (out_) {
        KestuCommon::SetStringForDictionary(key, value, out_);
    } else if (problem_) {
        CheckMember(key, static_cast<int>(DicValue::Kind::String));
    } else {
        value = KestuCommon::GetStringFromDictionary(key, in_);
    }
}

void MemberIO::Constant(const char* key, int value) {
    // Reads and checks pass over the key, so a dictionary with another value there, or none, is
    // still accepted.
    if (out_) KestuCommon::SetIntForDictionary(key, value, out_);
}

void MemberIO::OptionalTexts(const char* key, std::vector<std::string>& values) {
    if (out_) {
        if (values.empty()) {
            // Drops a list left in the dictionary by an earlier write, which would otherwise
            // outlive the emptied field.
            out_->remove(key);
            return;
        }
        eng::RefPtr<DicArray> array = DicArray::create();
        for (const std::string& value : values) array->push(DicValue::String(value));
        KestuCommon::SetArrayForDictionary(key, array.get(), out_);
    } else if (problem_) {
        // Absence is allowed here, so it is tested before CheckMember, which would report the key
        // as missing.
        if (!problem_->empty() || !in_ || !in_->find(key)) return;
        const DicValue* member = CheckMember(key, static_cast<int>(DicValue::Kind::Array));
        if (!member) return;
        for (const DicValue& element : member->arrayValue()->items()) {
            // Stricter than the read, which skips such an element and keeps the rest.
            if (!element.is(DicValue::Kind::String)) return Fault(std::string(key) + ": an element is not a text");
        }
    } else {
        // Clearing first makes a missing or mistyped member read as empty instead of keeping the
        // field's old texts.
        values.clear();
        const DicValue* member = in_ ? in_->find(key) : nullptr;
        if (!member || !member->is(DicValue::Kind::Array)) return;
        for (const DicValue& element : member->arrayValue()->items()) {
            if (element.is(DicValue::Kind::String)) values.push_back(element.stringValue());
        }
    }
}
