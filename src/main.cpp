#include <csignal>

#include "run.hpp"

int main() {
    // A write to a pipe or socket whose reader is gone is an error, not the end of the process.
    std::signal(SIGPIPE, SIG_IGN);
    shell::run();
}
