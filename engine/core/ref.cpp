#include "engine/core/ref.h"

#include "engine/services/check.h"

namespace eng {

Ref::~Ref() = default;

void Ref::release() {
    // A release without a retain: leaking beats deleting what someone may still use.
    ENG_FAIL_IF(count_ == 0, "Ref::release of an object that nobody retained; ignored");
    if (--count_ == 0) delete this;
}

}  // namespace eng
