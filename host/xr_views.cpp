// No headset outside the browser: the native hosts have no eye views.
#include "host/xr_views.h"

namespace hvr {

bool host_eye_views(host_eye_view*) {
    return false;
}

}  // namespace hvr
