// Stands in for the agent server: records how it was started into
// $FAKE_SERVER_RECORD and writes one line to each output stream.

#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

extern char** environ;

int main(int argc, char** argv) {
    const char* record_path = std::getenv("FAKE_SERVER_RECORD");
    if (!record_path) {
        return 2;
    }
    // The "e" flag opens the record close-on-exec, and "w" empties it, so it describes the latest
    // run alone.
    FILE* record = std::fopen(record_path, "we");
    if (!record) {
        return 3;
    }
    for (int i = 1; i < argc; ++i) {
        std::fprintf(record, "arg %s\n", argv[i]);
    }
    for (char** entry = environ; *entry; ++entry) {
        std::fprintf(record, "env %s\n", *entry);
    }
    DIR* fds = opendir("/proc/self/fd");
    const int own = dirfd(fds);
    while (dirent* entry = readdir(fds)) {
        const std::string name = entry->d_name;
        // The directory stream and the record are descriptors this program opened itself, so they
        // are skipped and the rest were inherited.
        if (name == "." || name == ".." || std::atoi(name.c_str()) == own ||
            std::atoi(name.c_str()) == fileno(record)) {
            continue;
        }
        // readlink adds no terminating zero. The zeroed buffer and the size less one supply it.
        char target[PATH_MAX] = {};
        const std::string link = "/proc/self/fd/" + name;
        readlink(link.c_str(), target, sizeof target - 1);
        std::fprintf(record, "fd %s %s\n", name.c_str(), target);
    }
    closedir(fds);
    // The record is closed before any output is written, so a reader that has seen "out line"
    // finds it complete.
    std::fclose(record);
    std::printf("out line\n");
    std::fflush(stdout);
    std::fprintf(stderr, "err line\n");
    return 0;
}
