// The glasses on the PC: eye switches from the modem-control lines, each eye's page taken
// from video memory on the program's thread, composed pictures handed to the front.
//
// The kernel's switch shows the eye's page first (a start address write, which is a
// present point) and then opens that eye's shutter (the modem-control write). So the page
// an eye sees is the one on show when its shutter opens, and that write is what the
// glasses act on; the flip before it is not shown on its own while eyes alternate. A
// switch made in an interrupt handler is queued and taken at the next present point,
// since only the program's thread may read video memory.
#include "host/internal/fronts/glasses_front.h"

#include "pc/pc.h"
#include "pc/vga_adapter.h"

namespace hvr {

namespace {

// Two new start addresses without a shutter opening between them: the program stopped
// alternating without switching the glasses off.
constexpr int flips_ending_stereo = 2;

void show_page(glasses_front* g, const uint32_t* rgba) {
    g->composed_on_show = rgba != nullptr;
    pc_frame frame;
    frame.pixels = g->page.data();
    frame.width = glasses_width;
    frame.height = glasses_height;
    frame.palette = g->palette;
    frame.palette_size = 256;
    frame.rgba = rgba;
    g->front->present(frame, true);
}

void take_page(glasses_front* g, uint16_t start) {
    vga_page_at(start, g->page.data());
    for (int i = 0; i < 256; ++i) {
        bios_get_dac(static_cast<uint8_t>(i), &g->palette[i][0], &g->palette[i][1],
                     &g->palette[i][2]);
    }
}

void stop_alternating(glasses_front* g) {
    g->alternating = false;
    g->flips_without_eye = 0;
    glasses_restart(&g->compositor);
}

// A shutter opened (or both closed) with the page at `start` on show. `show_now`: on
// the stereo switch's own write, where no present follows to show the plain page.
void shutter_written(glasses_front* g, std::optional<eye> opened, uint16_t start, bool show_now) {
    if (bios_get_mode() != 0x13) {
        return;  // text or the 640 x 480 library: no eye pages
    }
    if (!opened) {
        if (g->alternating) {
            stop_alternating(g);
            if (show_now) {
                take_page(g, vga_start_address());
                show_page(g, nullptr);
            }
        }
        return;
    }
    g->switched = true;
    g->alternating = true;
    g->flips_without_eye = 0;
    g->start_seen = start;
    take_page(g, start);
    if (!glasses_eye_shown(&g->compositor, *opened, g->page.data(), g->palette)) {
        return;
    }
    const std::vector<uint32_t>& picture = g->compositor.picture;
    if (g->composed_on_show && picture == g->shown_picture) {
        return;  // as on show already: the front sees only pictures that changed
    }
    g->shown_picture = picture;
    show_page(g, picture.data());
}

}  // namespace

void glasses_display::set_mode(int width, int height) {
    glasses_front* g = owner;
    {
        std::lock_guard<std::mutex> guard(g->queue_lock);
        g->queue.clear();
    }
    stop_alternating(g);
    g->front->set_mode(width, height);
}

void glasses_display::present(const pc_frame& frame, bool page_flip) {
    glasses_front* g = owner;
    std::vector<glasses_event> events;
    {
        std::lock_guard<std::mutex> guard(g->queue_lock);
        events.swap(g->queue);
    }
    for (const glasses_event& e : events) {
        shutter_written(g, e.opened, e.start, false);
    }
    if (g->alternating) {
        // A flip presented late may show the start address the last shutter opened on.
        const uint16_t start = vga_start_address();
        if (!page_flip || !events.empty() || start == g->start_seen) {
            return;
        }
        g->start_seen = start;
        if (++g->flips_without_eye < flips_ending_stereo) {
            return;
        }
        stop_alternating(g);
    }
    g->composed_on_show = false;
    g->front->present(frame, page_flip);
}

void glasses_lines::configure(uint8_t bios_params) {
    owner->lines->configure(bios_params);
}

bool glasses_lines::send(uint8_t byte) {
    return owner->lines->send(byte);
}

bool glasses_lines::receive(uint8_t* byte, int timeout_ms) {
    return owner->lines->receive(byte, timeout_ms);
}

void glasses_lines::set_modem_control(uint8_t mcr) {
    glasses_front* g = owner;
    g->lines->set_modem_control(mcr);
    const glasses_event e{eye_from_modem_lines(mcr), vga_start_address()};
    if (std::this_thread::get_id() == g->program_thread) {
        shutter_written(g, e.opened, e.start, true);
    } else {
        std::lock_guard<std::mutex> guard(g->queue_lock);
        g->queue.push_back(e);
    }
}

void glasses_attach(glasses_front* g, glasses_mode mode, display_backend* front) {
    g->compositor.mode = mode;
    g->front = front;
    g->lines = &pc_serial();
    g->display_side.owner = g;
    g->serial_side.owner = g;
    g->program_thread = std::this_thread::get_id();
    pc_set_serial(&g->serial_side);
    pc_set_display(&g->display_side);
}

void glasses_detach(glasses_front* g) {
    pc_set_display(g->front);
    pc_set_serial(g->lines);
    // An interrupt handler still writing the lines has finished once the lock is ours.
    disable_interrupts();
    enable_interrupts();
}

std::string glasses_unused_note(const glasses_front& g, const std::string& program) {
    if (g.switched) {
        return {};
    }
    return "--glasses " + std::string(glasses_mode_name(g.compositor.mode)) + ": " + program +
           " never switched the stereo glasses between eye pages; its pages were shown as drawn";
}

}  // namespace hvr
