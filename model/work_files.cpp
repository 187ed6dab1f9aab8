#include "model/work_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

int write_failed(const char* name, int err, std::string* why) {
    if (why) *why = std::string("Cannot write ") + name + ": " + std::strerror(err);
    return -1;
}

// Every byte of content to fd, through short writes; 0 or the errno of the failure.
int write_all(int fd, const std::string& content) {
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        done += static_cast<size_t>(n);
    }
    return 0;
}

// The old way, in place: for a folder where no new file can be made but the file itself may
// be written. A failure there can leave the file short.
int write_in_place(const char* name, const std::string& content, std::string* why) {
    const int fd = ::open(name, O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return write_failed(name, errno, why);
    int err = write_all(fd, content);
    if (::close(fd) != 0 && !err) err = errno;
    return err ? write_failed(name, err, why) : 0;
}

}  // namespace

// The new content goes to a temporary file beside the old one and replaces it by a rename, so a
// full disk or a crash leaves the old content or the new, never a file cut short. A symbolic
// link is followed, so the file it names is the one replaced.
namespace {

int replace_file(const char* name, const std::string& content, bool sync, std::string* why) {
    std::error_code ec;
    const std::string shown = Work_File_Path(name);  // the name, or its path in the user's folders
    std::filesystem::path target(shown);
    if (std::filesystem::is_symlink(target, ec)) {
        const auto resolved = std::filesystem::weakly_canonical(target, ec);
        if (!ec) target = resolved;
    }
    const std::string path = target.string();
    const std::string temp = path + ".tmp";

    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int err = errno;
        if ((err == EACCES || err == EPERM) && std::filesystem::is_regular_file(target, ec))
            return write_in_place(path.c_str(), content, why);
        return write_failed(shown.c_str(), err, why);
    }
    int err = write_all(fd, content);
    if (!err && sync && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && std::rename(temp.c_str(), path.c_str()) != 0) err = errno;
    if (err) {
        ::unlink(temp.c_str());
        return write_failed(shown.c_str(), err, why);
    }
    return 0;
}

}  // namespace

int Write_Work_File(const char* name, const std::string& content, std::string* why) {
    return replace_file(name, content, true, why);
}

int Write_Work_File_Unsynced(const char* name, const std::string& content, std::string* why) {
    return replace_file(name, content, false, why);
}

int Sync_Work_File(const char* name) {
    const int fd = ::open(Work_File_Path(name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    const int r = ::fsync(fd);
    ::close(fd);
    return r == 0 ? 0 : -1;
}

int Read_Work_Lines(const char* name, std::vector<std::string>* lines) {
    lines->clear();
    std::FILE* f = std::fopen(Work_File_Path(name).c_str(), "r");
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
    std::FILE* f = std::fopen(Work_File_Path(name).c_str(), "r");
    if (!f) return -1;
    const bool ok = std::fscanf(f, "%d\n", value) == 1;
    std::fclose(f);
    return ok ? 0 : -1;
}

int Write_Saved_Address(int id, std::string* why) {
    return Write_Work_File("ZKL_ID.txt", std::to_string(id) + "\n", why);
}
