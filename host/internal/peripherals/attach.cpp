// The device backends chosen by the options: head tracker, glove link, serial port.
// Each device's own file adds its part here.
#include "host/host.h"
#include "host/internal/peripherals/parallel_select.h"
#include "host/internal/peripherals/serial_termios.h"
#include "host/internal/peripherals/tracker.h"
#include "pc/bgi.h"

namespace hvr {

void host_attach_devices(const host_config& config) {
    attach_tracker(config);
    host_attach_glove(config.glove, config.time_scale);
    host_attach_serial(config.serial);
    // The glove utilities' graphics cannot start when a window was asked for in vain.
    bgi_set_graphics_available(config.display != display_choice::window || host_windowed());
    bgi_set_paced_presents(host_windowed() ? 70 : 0);
}

}  // namespace hvr
