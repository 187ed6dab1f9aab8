/*
 * Gives each fuzz process its own folder tree, named by process id, and reads and writes whole
 * files in it. FuzzEnterScratchDir has to run first, because the relative names given to FuzzWrite
 * and FuzzRead resolve against the bin folder it enters.
 */
#include "tests/fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

fs::path gvScratchRoot;

void remove_scratch() {
    std::error_code ec;
    // Steps out of the tree before deleting it.
    fs::current_path(fs::temp_directory_path(), ec);
    fs::remove_all(gvScratchRoot, ec);
}

}  // namespace

void FuzzEnterScratchDir() {
    // In memory where possible: the COM map is saved with an fsync, which on a disk costs
    // milliseconds per input.
    const fs::path base =
        access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path root = base / ("zkl-fuzz-" + std::to_string(getpid()));
    gvScratchRoot = root;
    // Runs on normal exit only; std::abort, as in a failed FUZZ_CHECK, leaves the folder behind.
    std::atexit(remove_scratch);
    fs::create_directories(root / "bin");
    fs::create_directories(root / "ui");
    fs::create_directories(root / "Record");
    for (const auto& e : fs::directory_iterator(fs::path(ZKL_SOURCE_DIR) / "ui"))
        fs::copy_file(e.path(), root / "ui" / e.path().filename(),
                      fs::copy_options::overwrite_existing);
    fs::current_path(root / "bin");
}

void FuzzWrite(const char* name, const std::string& content) {
    std::ofstream(name, std::ios::binary | std::ios::trunc) << content;
}

// A file that can't be opened reads as an empty string.
std::string FuzzRead(const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
