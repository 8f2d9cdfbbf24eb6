# Fill engine benchmarks (included by this folder's CMakeLists.txt).
project_bench(bench_fill SOURCES ${CMAKE_CURRENT_LIST_DIR}/fill_bench.cpp
              LIBS display colour objects math pc)
