/*
 * Builds a throwaway installation tree from the source directory's panel and help files and makes
 * its bin/ the working directory. File names passed to read, exists and write are resolved against
 * bin/. The working directory belongs to the whole process, so two of these objects must be
 * nested, not interleaved.
 */
#include "tests/support/test_workdir.h"

#include <QDir>
#include <QFile>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

TestWorkdir::TestWorkdir() {
    previous_ = fs::current_path().string();
    const fs::path root = dir_.path().toStdString();
    for (const char* sub : {"bin", "ui", "help", "Record"}) fs::create_directories(root / sub);
    const fs::path ui = fs::path(ZKL_SOURCE_DIR) / "ui";
    if (fs::exists(ui))
        for (const auto& e : fs::directory_iterator(ui))
            if (e.is_regular_file()) fs::copy_file(e.path(), root / "ui" / e.path().filename());
    // The help "files" are folders of pages.
    const fs::path help = fs::path(ZKL_SOURCE_DIR) / "help";
    if (fs::exists(help)) fs::copy(help, root / "help", fs::copy_options::recursive);
    fs::current_path(root / "bin");
}

TestWorkdir::~TestWorkdir() {
    // The error code overload keeps a failed change from throwing out of the destructor. dir_ is
    // destroyed after this body, so the tree is left before it is removed.
    std::error_code ec;
    fs::current_path(previous_, ec);
}

std::string TestWorkdir::root() const { return dir_.path().toStdString(); }
std::string TestWorkdir::bin() const { return root() + "/bin"; }

std::string TestWorkdir::read(const std::string& name) const {
    std::ifstream in(fs::path(bin()) / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool TestWorkdir::exists(const std::string& name) const {
    return fs::exists(fs::path(bin()) / name);
}

void TestWorkdir::write(const std::string& name, const std::string& content) const {
    std::ofstream out(fs::path(bin()) / name, std::ios::binary | std::ios::trunc);
    out << content;
}
