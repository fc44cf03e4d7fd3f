#include "host/host_activity.h"

namespace host {
namespace {

HostActivity* installed = nullptr;

}  // namespace

HostActivity& current() {
    // The base class answers nothing: the stub of a build without a host.
    static HostActivity stub;
    return installed ? *installed : stub;
}

void install(HostActivity* activity) { installed = activity; }

}  // namespace host
