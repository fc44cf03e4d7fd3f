#include "engine/core/ref.h"

#include "engine/services/log.h"

namespace eng {

Ref::~Ref() = default;

void Ref::release() {
    if (count_ == 0) {
        // A release without a retain: leaking beats deleting what someone may still use.
        log("Ref::release of an object that nobody retained; ignored");
        return;
    }
    if (--count_ == 0) delete this;
}

}  // namespace eng
