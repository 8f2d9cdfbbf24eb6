/// \file
/// Control of the timer thread that raises interrupt 8, for the host and tests. The thread
/// starts at pc_reset or on first use of the timer (a vector set, a timer port written,
/// the tick count read) and stops by itself at program exit.
#pragma once

namespace hvr {

/// Stops the timer thread: when this returns no handler runs any more, until the thread
/// starts again on next use.
void pc_timer_stop();
/// True once the timer thread has started (and until pc_timer_stop).
bool pc_timer_running();

}  // namespace hvr
