#pragma once
// How much memory this process holds, for the game's own reports, benchmarks and soak runs.

namespace rm {

// Resident memory of this process in megabytes (0 where /proc is not there, as in a browser).
double resident_memory_mb();

}  // namespace rm
