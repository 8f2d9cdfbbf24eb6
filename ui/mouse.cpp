// The polled mouse pointer on the unchained display.
#include "ui/mouse.h"

#include "display/display.h"
#include "pc/pc.h"

namespace hvr {

namespace {

// The state of the latest mouse_read, against which the next is compared. mouse_show also draws
// the pointer here.
int16_t last_x = 160;
int16_t last_y = 100;
int16_t last_buttons = 0;
int16_t visibility = -1;  // 0 = shown
int16_t pointer_page = 0;

}  // namespace

uint16_t mouse_init() {
    // At -1, a single mouse_show brings the count to 0 and displays the pointer.
    visibility = -1;
    int buttons = 0;
    return mouse_reset(&buttons);
}

void mouse_deinit() {}

int mouse_read(int16_t* x, int16_t* y, int16_t* buttons) {
    int cx = 0;
    int dx = 0;
    int bx = 0;
    mouse_status(&cx, &dx, &bx);
    *buttons = static_cast<int16_t>(bx);
    *x = static_cast<int16_t>(cx >> 1);  // the driver counts 640 columns in this mode
    *y = static_cast<int16_t>(dx);
    const bool changed = *x != last_x || *y != last_y || *buttons != last_buttons;
    if (visibility == 0 && changed) {
        // The old cross is erased before the new one is drawn, and pointer_page is left as the
        // draw page.
        set_drawpage(pointer_page);
        erase_cursor(pointer_page);
        draw_cursor(*x, *y, 0, pointer_page);
    }
    last_x = *x;
    last_y = *y;
    last_buttons = *buttons;
    return changed ? 1 : 0;
}

int16_t mouse_hide() {
    // Only the step from 0 to -1 erases. After two hides the count is -2, so the first mouse_show
    // draws nothing and the second does.
    if (visibility == 0) {
        erase_cursor(pointer_page);
    }
    --visibility;
    return pointer_page;
}

void mouse_show(int16_t page) {
    ++visibility;
    if (visibility == 0) {
        set_drawpage(page);
        pointer_page = page;
        draw_cursor(last_x, last_y, 0, page);
    }
}

}  // namespace hvr
