# The browser host (an Emscripten build): the canvas page's front, the page's keys,
# pointer and orientation sensor, the portable head trackers and the simulated glove.
# No SDL, libpng or Linux devices; no threads (the PC's timer runs at the yields).
set(browser_sources
  options.cpp startup.cpp input/key_script.cpp input/script_feeder.cpp fronts/layout.cpp
  fronts/picture.cpp input/hid_keys.cpp peripherals/sim_glove.cpp peripherals/common_trackers.cpp
  peripherals/orientation_tracker.cpp peripherals/head_orientation.cpp peripherals/mouse_glove.cpp input/dom_keys.cpp
  input/pointer.cpp input/script_file.cpp fronts/glasses.cpp fronts/glasses_front.cpp
  fronts/browser/browser_page.cpp fronts/browser/browser_host.cpp
  fronts/browser/viewer_page.cpp fronts/browser/xr_session.cpp peripherals/xr_head.cpp
  peripherals/xr_glove.cpp)
list(TRANSFORM browser_sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/internal/)
add_library(host STATIC ${browser_sources})
target_link_libraries(host PUBLIC pc)
# Every program linking the host blocks in its own loops: Asyncify lets emscripten_sleep
# hand the time to the page's event loop and come back. The page (web/program.js) sets up
# the module object before the program's script runs.
target_link_options(host INTERFACE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -sEXPORTED_RUNTIME_METHODS=FS
  # The headset's frame is a yield too (host/internal/fronts/browser/xr_session.cpp).
  -sASYNCIFY_IMPORTS=js_xr_wait_frame)
