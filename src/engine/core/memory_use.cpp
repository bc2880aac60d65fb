/*
 * Reads the process's VmRSS line from /proc/self/status and scales its kilobytes to megabytes.
 */
#include "engine/core/memory_use.h"

#include <fstream>
#include <string>

namespace rm {

double resident_memory_mb() {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            in >> kb;
            return kb / 1024.0;
        }
        // Drops the rest of the line, so only first words are compared.
        std::getline(in, key);
    }
    return 0;
}

}  // namespace rm
