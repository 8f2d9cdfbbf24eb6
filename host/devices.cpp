// The device backends chosen by the options: head tracker, glove link, serial port.
// Each device's own file adds its part here.
#include "host/host.h"
#include "host/tracker.h"

void host_attach_devices(const host_config& config) {
    attach_tracker(config);
}
