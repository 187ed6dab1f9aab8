#include "model/work_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

int write_failed(const char* name, int err, std::string* why) {
    if (why) *why = std::string("Cannot write ") + name + ": " + std::strerror(err);
    return -1;
}

}  // namespace

int Write_Work_File(const char* name, const std::string& content, std::string* why) {
    std::FILE* f = std::fopen(name, "w");
    if (!f) return write_failed(name, errno, why);
    const bool complete = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    const int write_err = complete ? 0 : errno;
    if (std::fclose(f) != 0) return write_failed(name, write_err ? write_err : errno, why);
    if (!complete) return write_failed(name, write_err ? write_err : EIO, why);
    return 0;
}

int Read_Work_Lines(const char* name, std::vector<std::string>* lines) {
    lines->clear();
    std::FILE* f = std::fopen(name, "r");
    if (!f) return -1;
    std::string line;
    int c;
    while ((c = std::fgetc(f)) != EOF) {
        if (c == '\n') {
            lines->push_back(line);
            line.clear();
        } else {
            line.push_back(static_cast<char>(c));
        }
    }
    std::fclose(f);
    return 0;
}

int Read_Work_Int(const char* name, int* value) {
    std::FILE* f = std::fopen(name, "r");
    if (!f) return -1;
    const bool ok = std::fscanf(f, "%d\n", value) == 1;
    std::fclose(f);
    return ok ? 0 : -1;
}

int Write_Saved_Address(int id, std::string* why) {
    return Write_Work_File("ZKL_ID.txt", std::to_string(id) + "\n", why);
}
