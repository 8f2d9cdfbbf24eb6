# The fill engines and the display glue (included by this folder's CMakeLists.txt).
project_test(test_fill
             SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_fill_engines.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/test_fill_reference.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/test_fill_plain.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/test_fill_safety.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/test_fill_glue.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/test_fill_slope.cpp
             LIBS display colour objects math pc)
