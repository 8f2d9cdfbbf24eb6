// The headset's orientation as head angles: a WebXR orientation quaternion (x, y, z, w;
// the view looks along -Z with +Y up and +X to the right) turned into the yaw and pitch
// that the orientation tracker reads as a phone's heading and tilt.
#pragma once

namespace hvr {

struct head_angles {
    double yaw_deg = 0.0;    // turned left of -Z positive (counter-clockwise seen from above)
    double pitch_deg = 0.0;  // looking up positive
};

// The angles of the view direction; roll does not change them. A quaternion that is not
// finite or has no length gives NaN angles (no reading).
head_angles xr_head_angles(double x, double y, double z, double w);

}  // namespace hvr
