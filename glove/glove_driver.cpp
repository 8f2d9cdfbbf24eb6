// The driver's entry points: start-up in the polled or the timer mode, the ready test,
// reading a packet, the poll wait, shut-down, and the timer interrupt of mode 3.
#include <signal.h>

#include <cstdlib>

#include "glove/internal/glove_internal.h"

namespace hvr::utility_glove {

glove_driver_state glove_state;

namespace {

constexpr uint16_t pic_command_port = 0x20;
constexpr uint8_t end_of_interrupt = 0x20;
constexpr uint16_t timer_control_port = 0x43;
constexpr uint16_t timer_channel0_port = 0x40;
constexpr uint8_t timer_square_wave = 0x36;  // channel 0, low then high byte, mode 3

void program_timer(uint8_t low, uint8_t high) {
    outp(timer_control_port, timer_square_wave);
    outp(timer_channel0_port, low);
    outp(timer_channel0_port, high);
}

void quit_on_signal(int) {
    glove_quit();
}

// glove_quit is also the handler of SIGINT, SIGABRT and SIGFPE and takes the interrupt
// lock. A signal taken by a thread that already holds that lock would deadlock, so the
// program's sections with interrupts disabled keep the three signals blocked, and the
// timer thread blocks them for good the first time it runs the interrupt handler.
void block_quit_signals(sigset_t* previous) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGABRT);
    sigaddset(&set, SIGFPE);
    pthread_sigmask(SIG_BLOCK, &set, previous);
}

void restore_signals(const sigset_t* previous) {
    pthread_sigmask(SIG_SETMASK, previous, nullptr);
}

struct interrupts_off {
    sigset_t signals{};
    interrupts_off() {
        block_quit_signals(&signals);
        disable_interrupts();
    }
    ~interrupts_off() {
        enable_interrupts();
        restore_signals(&signals);
    }
    interrupts_off(const interrupts_off&) = delete;
    interrupts_off& operator=(const interrupts_off&) = delete;
};

// One failed attempt to find a header: after more than 500 in a row the command is sent
// again, in the modes that sent it at start.
void count_miss(bool resend) {
    glove_state.misses = static_cast<uint16_t>(glove_state.misses + 1);
    if (glove_state.misses > glove_miss_limit) {
        glove_state.misses = 0;
        if (resend) {
            glove_hires_init();
        }
    }
}

bool exit_handler_registered = false;

// The abort, floating-point-error and interrupt signals, in the order they are taken over.
constexpr int quit_signals[3] = {SIGABRT, SIGFPE, SIGINT};
// Their handling before glove_init took them over (default at program start).
struct sigaction saved_actions[3];
bool actions_saved = false;

// Points the three signals at glove_quit, remembering what they did before (unless they
// are already ours, after a second start without glove_quit).
void take_signals() {
    for (int i = 0; i < 3; ++i) {
        struct sigaction now {};
        sigaction(quit_signals[i], nullptr, &now);
        if (now.sa_handler != quit_on_signal) {
            saved_actions[i] = now;
        }
        struct sigaction ours {};
        sigemptyset(&ours.sa_mask);
        ours.sa_handler = quit_on_signal;
        sigaction(quit_signals[i], &ours, nullptr);
    }
    actions_saved = true;
}

// Gives the three signals back: their handling from before glove_init, which for a
// program is the default. A signal that someone else has taken over since (the host's
// terminal restoration, say) stays with them.
void give_back_signals() {
    if (!actions_saved) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        struct sigaction now {};
        sigaction(quit_signals[i], nullptr, &now);
        if (now.sa_handler == quit_on_signal) {
            sigaction(quit_signals[i], &saved_actions[i], nullptr);
        }
    }
}

}  // namespace

void glove_reset_state() {
    glove_state = glove_driver_state{};
}

// Timer interrupt of mode 3, called by the PC's timer thread with the interrupt lock
// held: sample one packet, and pass every third tick on to the previous handler through
// vector 0x80 so that the time of day keeps its rate.
void glove_int_handler() {
    thread_local bool signals_blocked = false;
    if (!signals_blocked) {
        sigset_t unused;
        block_quit_signals(&unused);
        signals_blocked = true;
    }
    if (get_glove_byte() == glove_header) {
        glove_delay(glove_state.byte_delay);
        glove_state.misses = 0;
        getglove(&glove_state.latest);
        glove_despike(&glove_state.latest);
        glove_deadband(&glove_state.latest);
        glove_state.latest.npackets = static_cast<uint16_t>(glove_state.latest.npackets + 1);
        if (glove_state.callback != nullptr) {
            glove_state.callback();
        }
    } else {
        count_miss(glove_state.mode == 3);
    }
    glove_state.ticks = static_cast<uint16_t>(glove_state.ticks + 1);
    if (glove_state.ticks >= 3) {
        glove_state.ticks = 0;
        const isr_fn chained = get_vector(0x80);
        if (chained != nullptr) {
            chained();
        }
    } else {
        outp(pic_command_port, end_of_interrupt);
    }
}

int16_t glove_init(int16_t mode, glove_callback callback) {
    glove_calibrate();
    if (mode == 0) {
        mode = 1;
    } else if (mode == 2) {
        mode = 3;
    }
    if (mode == 1 || mode == 3) {
        glove_hires_init();
    }
    if (mode != 3) {
        glove_state.latest.npackets = 0;
        glove_state.interrupt_active = 0;
        glove_state.mode = mode;
        glove_state.callback = callback;
        return mode;
    }
    {
        // Mode and callback are in place before the handler can first run.
        interrupts_off off;
        glove_state.latest.npackets = 0;
        glove_state.mode = mode;
        glove_state.callback = callback;
    }
    glove_state.interrupt_active = 1;
    // Saving our own handler as the previous one would make vector 0x80 call itself;
    // a second start without glove_quit keeps the vectors saved by the first.
    if (get_vector(8) != glove_int_handler) {
        glove_state.saved_timer = get_vector(8);
        glove_state.saved_vector_80 = get_vector(0x80);
    }
    set_vector(0x80, glove_state.saved_timer);
    set_vector(8, glove_int_handler);
    {
        interrupts_off off;
        program_timer(0x55, 0x55);  // divisor 0x5555: three times the normal rate
        if (!exit_handler_registered) {
            exit_handler_registered = std::atexit(glove_quit) == 0;
        }
        take_signals();
    }
    return mode;
}

int16_t glove_ready() {
    if (glove_state.mode == 3) {
        return 1;
    }
    if (get_glove_byte() == glove_header) {
        glove_state.misses = 0;
        if (glove_state.callback != nullptr) {
            glove_state.callback();
        }
        return 1;
    }
    count_miss(glove_state.mode == 1 || glove_state.mode == 3);
    return 0;
}

uint16_t glove_read(GLOVE_DATA* data) {
    if (glove_state.mode == 3) {
        interrupts_off off;
        *data = glove_state.latest;
        glove_state.latest.npackets = 0;
        return data->npackets;
    }
    getglove(data);
    glove_despike(data);
    glove_deadband(data);
    return 1;
}

void glove_wait() {
    glove_delay(glove_state.poll_delay);
}

void glove_quit() {
    interrupts_off off;
    if (glove_state.interrupt_active != 0) {
        program_timer(0, 0);  // divisor 65536: the normal rate
        set_vector(8, glove_state.saved_timer);
        set_vector(0x80, glove_state.saved_vector_80);
        give_back_signals();
    }
    glove_state.callback = nullptr;
}

}  // namespace hvr::utility_glove
