#pragma once
// bench_shell's main runs these after the benchmarks, while the application
// still stands: a window kept across benchmarks must go before it does
// (Qt's post routines run when Qt Quick's render loop is already gone).
#include <functional>

namespace tess::bench {

void beforeTheApplicationGoes(std::function<void()> teardown);
void runTeardowns();

} // namespace tess::bench
