// The entry of every benchmark executable: the benchmarks, or the child launcher when started
// again by run_measured.
#include <benchmark/benchmark.h>

#include <cstring>

#include "child_launcher.hpp"

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], vellumtide::bench::measure_child_flag) == 0) {
        return vellumtide::bench::measure_child(argc, argv);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
