#include "platform/work_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const char kApp[] = "zkl-config";

// What the tool writes about what it saw and did, rewritten as it goes: the last exchange, the
// last reads and writes of parameters and their failures, a bad registry id, and the port
// inventory that every start and refresh rebuilds. Every other working file is a setting.
const char* const kLogFiles[] = {
    "Mobus_Error .txt", "R_Paras_list.txt", "W_Paras_list.txt",     "W_Paras_Sel_list.txt",
    "W_Paras_Err.txt",  "W_S_Para.txt",     "W_S_Para_Err.txt",     "Ctrl_Error.txt",
    "All_DEV.txt",      "ALL_COM.txt",      "ALL_Prolific_COM.txt", "ALL_Not_Prolific_COM.txt",
    "Com_Num.txt",
};

const WorkDirs kPortable = {false, "", "", "../Record", ".."};
WorkDirs gvWorkDirs = kPortable;

bool is_log(const char* name) {
    for (const char* log : kLogFiles)
        if (std::strcmp(name, log) == 0) return true;
    return false;
}

std::string home_dir(WorkEnvLookup env) {
    const char* home = env("HOME");
    if (home && home[0] == '/') return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        return pw->pw_dir;
    // No home at all: the folders cannot be made and each write says so; a shared folder such
    // as /tmp would let another user put files in the tool's way.
    return "/nonexistent";
}

// An XDG base folder: the variable when it holds an absolute path, else the default.
std::string xdg_dir(WorkEnvLookup env, const char* variable, const std::string& fallback) {
    const char* value = env(variable);
    if (value && value[0] == '/') return value;
    return fallback;
}

const char* real_env(const char* name) {
    return std::getenv(name);
}

}  // namespace

WorkDirs Work_Dirs_For(const std::string& programDir, bool programDirWritable, WorkEnvLookup env) {
    std::error_code ec;
    const fs::path bin(programDir);
    const fs::path installed = bin.parent_path() / "share" / kApp;
    const bool isInstalled = fs::is_directory(installed / "ui", ec);
    WorkDirs dirs;
    dirs.programFiles = isInstalled ? installed.string() : bin.parent_path().string();
    if (!isInstalled && programDirWritable) {
        dirs.settings = dirs.logs = programDir;
        dirs.records = (bin.parent_path() / "Record").string();
        return dirs;
    }
    const std::string home = home_dir(env);
    dirs.perUser = true;
    dirs.settings = xdg_dir(env, "XDG_CONFIG_HOME", home + "/.config") + "/" + kApp;
    dirs.logs = xdg_dir(env, "XDG_STATE_HOME", home + "/.local/state") + "/" + kApp;
    dirs.records = xdg_dir(env, "XDG_DATA_HOME", home + "/.local/share") + "/" + kApp + "/Record";
    return dirs;
}

int Work_Dirs_Setup(const std::string& programDir, std::string* why) {
    gvWorkDirs = Work_Dirs_For(programDir, ::access(programDir.c_str(), W_OK) == 0, real_env);
    std::error_code ec;
    if (!gvWorkDirs.perUser) {
        fs::current_path(programDir, ec);
        return 0;
    }
    std::string failed;
    for (const std::string& dir : {gvWorkDirs.settings, gvWorkDirs.logs, gvWorkDirs.records}) {
        std::error_code made;
        fs::create_directories(dir, made);
        if (made && failed.empty())
            failed = "cannot create the folder " + dir + ": " + made.message();
    }
    // Files the tool may still open by their bare names land with the settings, never beside the
    // program.
    fs::current_path(gvWorkDirs.settings, ec);
    if (!failed.empty()) {
        if (why) *why = failed;
        return -1;
    }
    return 1;
}

const WorkDirs& Work_Dirs() {
    return gvWorkDirs;
}

void Work_Dirs_Reset(void) {
    gvWorkDirs = kPortable;
}

std::string Work_File_Path(const char* name) {
    if (!gvWorkDirs.perUser || std::strchr(name, '/')) return name;
    return (is_log(name) ? gvWorkDirs.logs : gvWorkDirs.settings) + "/" + name;
}

std::string Record_Dir_Path() {
    return gvWorkDirs.records;
}

std::string Program_File_Path(const std::string& relative) {
    return gvWorkDirs.programFiles + "/" + relative;
}

std::string Work_Dirs_Text(const WorkDirs& dirs) {
    std::error_code ec;
    const auto shown = [&](const std::string& dir) {
        const fs::path p = dir.empty() ? fs::current_path(ec) : fs::absolute(dir, ec);
        std::string text = p.lexically_normal().string();
        while (text.size() > 1 && text.back() == '/') text.pop_back();  // "<root>/.." ends in "/"
        return text;
    };
    return "Settings: " + shown(dirs.settings) + "\nLogs: " + shown(dirs.logs) +
           "\nPV records: " + shown(dirs.records) +
           "\nPanels and help: " + shown(dirs.programFiles) + "\n";
}
