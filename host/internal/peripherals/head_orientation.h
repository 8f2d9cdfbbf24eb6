// Where a phone's back camera looks, from the browser's device orientation: the viewing
// axis of a phone in a cardboard viewer, whichever way round it is held. Rolling the
// phone about that axis (tipping the head sideways) changes neither angle.
#pragma once

namespace hvr {

struct head_angles {
    // Degrees counter-clockwise seen from above, from the compass's zero: turning left
    // grows it, as the device's alpha does. NaN when the device has no compass.
    double yaw = 0.0;
    // Degrees above the horizon, -90 .. 90. NaN when there is no reading at all.
    double pitch = 0.0;
};

// alpha, beta, gamma: one device orientation event in degrees (the device turned alpha
// about the vertical, then beta about its own x axis, then gamma about its own y axis;
// alpha NaN without a compass, beta or gamma NaN without a sensor). screen_angle: the
// screen's rotation from the device's natural orientation in degrees
// (screen.orientation.angle: 90 with the device's top turned to the left), which tells
// where the picture's top is when the camera points straight up or down.
head_angles head_from_device(double alpha, double beta, double gamma, double screen_angle);

}  // namespace hvr
