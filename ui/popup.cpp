// Pop-up boxes, messages, menus and the text prompt.
#include "ui/popup.h"

#include <cstring>

#include "display/display.h"
#include "ui/mouse.h"

namespace hvr {

namespace {

constexpr int shadow_colour = 0;
constexpr int panel_colour = 4;
constexpr int text_colour = 14;

// Sizes a panel for the lines and draws them; returns the top text row.
int16_t draw_lines(const char* const* lines, int* count) {
    // The lines are measured first because the panel must be drawn before the text on it. Each
    // character takes an 8 x 8 cell, so three lines of at most 10 characters need 80 x 24 pixels.
    int longest = 0;
    int n = 0;
    for (; lines[n] != nullptr; ++n) {
        const int len = static_cast<int>(std::strlen(lines[n]));
        if (len > longest) {
            longest = len;
        }
    }
    int16_t x = 0;
    int16_t y = 0;
    neatbox(8 * longest, 8 * n, &x, &y);
    for (int i = 0; i < n; ++i) {
        user_text(x, static_cast<int16_t>(y + 8 * i), text_colour, lines[i]);
    }
    *count = n;
    return y;
}

}  // namespace

void neatbox(int w, int h, int16_t* x, int16_t* y) {
    // The mask rounds the left edge down to a multiple of 8: 110 becomes 104.
    const int bx = (screeninfo.xcent - (w >> 1)) & 0x0FF8;
    const int by = screeninfo.ycent - (h >> 1);
    *x = static_cast<int16_t>(bx);
    *y = static_cast<int16_t>(by);
    right_page = left_page;
    // The shadow goes first; the panel, shifted 3 pixels up and left, then covers all but a strip
    // at the right and bottom.
    user_box(bx - 2, by - 2, bx + w + 8, by + h + 8, shadow_colour);
    user_box(bx - 5, by - 5, bx + w + 5, by + h + 5, panel_colour);
}

void poptext(const char* const* lines) {
    // The pointer stays hidden while the panel is drawn, and mouse_show puts it back on the page
    // it came from.
    const int16_t p = mouse_hide();
    int n = 0;
    draw_lines(lines, &n);
    mouse_show(p);
}

void popmsg(const char* s) {
    const int16_t p = mouse_hide();
    int16_t x = 0;
    int16_t y = 0;
    // The extra 16 and the height of 24 leave an 8-pixel margin around the text: five characters
    // make a 56-pixel area.
    neatbox(8 * static_cast<int>(std::strlen(s)) + 16, 24, &x, &y);
    user_text(static_cast<int16_t>(x + 8), static_cast<int16_t>(y + 8), text_colour, s);
    mouse_show(p);
}

int menu(const char* const* items) {
    const int16_t p = mouse_hide();
    int n = 0;
    const int16_t y0 = draw_lines(items, &n);
    // The pointer must be back before the loop, since mouse_read moves it only while it is shown.
    mouse_show(p);
    int16_t x = 0;
    int16_t y = 0;
    int16_t buttons = 0;
    for (;;) {
        while (mouse_read(&x, &y, &buttons) == 0) {
        }
        while (buttons == 0) {
            mouse_read(&x, &y, &buttons);
        }
        // y is refreshed until the release, so the row under the pointer at that moment is the one
        // chosen, not the row where the press began.
        while (buttons != 0) {
            mouse_read(&x, &y, &buttons);
        }
        // With y0 = 60, y = 77 gives item 2, and y = 52 gives -1, which starts the wait again.
        const int item = (y - y0) / 8;  // truncates toward zero, as the rows above item 0 do
        if (item >= 0 && item < n) {
            return item;
        }
    }
}

int askfor(const char* prompt, char* buffer, int m) {
    const int16_t p = mouse_hide();
    const int plen = static_cast<int>(std::strlen(prompt));
    int16_t x = 0;
    int16_t y = 0;
    neatbox(8 * plen + 8 * m + 10, 18, &x, &y);
    user_text(x, y, text_colour, prompt);
    const int16_t fx = static_cast<int16_t>(x + 8 * plen);
    buffer[0] = 0;
    int i = 0;
    int key = 0;
    for (;;) {
        key = getkey();
        if (key == 27 || key == 13) {
            break;
        }
        if (key == 8 && i > 0) {
            // The box is sized from the text before it is shortened, so the last character is
            // wiped too. Backspace on an empty buffer matches neither branch.
            user_box(fx, y, fx + 8 * static_cast<int>(std::strlen(buffer)), y + 8, panel_colour);
            --i;
            buffer[i] = 0;
            user_text(fx, y, text_colour, buffer);
        } else if (key >= 32 && key <= 126 && i < m) {
            buffer[i] = static_cast<char>(key);
            ++i;
            buffer[i] = 0;
            user_text(fx, y, text_colour, buffer);
        }
    }
    mouse_show(p);
    return key;
}

}  // namespace hvr
