// Preloaded into the program by a test: the process is killed at the moment it is about to rename a
// finished ".part" file over its target, as a power cut or a kill would stop it there.

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

namespace {

void die_before_part_rename(const char* from) {
    const size_t length = strlen(from);
    if (length >= 5 && strcmp(from + length - 5, ".part") == 0) kill(getpid(), SIGKILL);
}

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int rename(const char* from, const char* to) {
    die_before_part_rename(from);
    return next<int (*)(const char*, const char*)>("rename")(from, to);
}

extern "C" int renameat(int from_folder, const char* from, int to_folder, const char* to) {
    die_before_part_rename(from);
    return next<int (*)(int, const char*, int, const char*)>("renameat")(from_folder, from, to_folder, to);
}

extern "C" int renameat2(int from_folder, const char* from, int to_folder, const char* to, unsigned int flags) {
    die_before_part_rename(from);
    return next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2")(from_folder, from, to_folder, to,
                                                                                         flags);
}
