/// \file
/// The VR headset's eye views, for a program that draws each eye from the headset's own
/// pose and projection (examples/xr_world.cpp). Only the browser front in a WebXR session
/// has them; everywhere else host_eye_views says there are none.
#pragma once

namespace hvr {

/// One eye's view as the headset gives it, in the headset's space (metres; +X right,
/// +Y up, -Z ahead) relative to the viewer's pose at the session's first frame.
struct host_eye_view {
    double position[3] = {};                       ///< the eye, metres
    double orientation[4] = {0.0, 0.0, 0.0, 1.0};  ///< view to space rotation: x, y, z, w
    double projection[16] = {};                    ///< column-major, as WebXR gives it
};

/// The left and right eye's views of the headset frame being drawn (read at its start);
/// false when there is no headset session, leaving `views` as they were.
bool host_eye_views(host_eye_view views[2]);

}  // namespace hvr
