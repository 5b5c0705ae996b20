// Each benchmark program registers its benchmarks here (some depend on
// data built at start), and shares bench_main.cc's main.
#pragma once

void register_benchmarks();
