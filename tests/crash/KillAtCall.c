// Preloaded into pldadd-cli by the crash test: kills the process with SIGKILL at the Nth call
// of chosen kinds of file system calls, so that the test can stop a run at each step that
// makes its writes visible or durable, without any hook in the program itself.
//
//   PLDADD_KILL_KINDS  the kinds counted, separated by ",": rename, link, unlink, sync,
//                      create (all when unset)
//   PLDADD_KILL_PATH   only calls whose path holds this text are counted (all when unset)
//   PLDADD_KILL_AT     the call, counted from 1 over the counted kinds and every thread,
//                      at which the process kills itself; none when unset or 0
//   PLDADD_KILL_TALLY  a file to which every counted call appends a line "KIND CALL PATH",
//                      for a run that is counted rather than killed
//   PLDADD_KILL_NO_SYNC when "1", the syncs are counted but not made: a killed process loses
//                      nothing that it has written, only a machine that goes down does, and
//                      syncing a whole file system again and again only slows the test
//
// A call is killed before it is made (the rename never happens), apart from a creating open,
// which is killed once it has returned: that leaves the file made but nothing written to it.
// Built without sanitizers: it is loaded after the sanitizer runtime, when there is one.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum Kind { kRename = 1, kLink = 2, kUnlink = 4, kSync = 8, kCreate = 16 };

static const struct {
    const char* name;
    int kind;
} kKinds[] = {{"rename", kRename}, {"link", kLink}, {"unlink", kUnlink}, {"sync", kSync}, {"create", kCreate}};

static int g_kinds = kRename | kLink | kUnlink | kSync | kCreate;
static unsigned long g_killAt;
static int g_tally = -1;
static int g_noSync;
static const char* g_path;
static unsigned long g_calls;

static const char* KindName(int kind)
{
    for (size_t i = 0; i < sizeof kKinds / sizeof kKinds[0]; ++i) {
        if (kKinds[i].kind == kind)
            return kKinds[i].name;
    }
    return "?";
}

__attribute__((constructor)) static void ReadSettings(void)
{
    const char* kinds = getenv("PLDADD_KILL_KINDS");
    if (kinds && *kinds) {
        g_kinds = 0;
        for (size_t i = 0; i < sizeof kKinds / sizeof kKinds[0]; ++i) {
            const size_t length = strlen(kKinds[i].name);
            for (const char* at = strstr(kinds, kKinds[i].name); at; at = strstr(at + 1, kKinds[i].name)) {
                if ((at == kinds || at[-1] == ',') && (at[length] == ',' || at[length] == '\0'))
                    g_kinds |= kKinds[i].kind;
            }
        }
    }
    const char* killAt = getenv("PLDADD_KILL_AT");
    if (killAt)
        g_killAt = strtoul(killAt, NULL, 10);
    const char* path = getenv("PLDADD_KILL_PATH");
    if (path && *path)
        g_path = path;
    const char* noSync = getenv("PLDADD_KILL_NO_SYNC");
    g_noSync = noSync && strcmp(noSync, "1") == 0;
    const char* tally = getenv("PLDADD_KILL_TALLY");
    if (tally && *tally) {
        int (*realOpen)(const char*, int, ...) = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open");
        g_tally = realOpen(tally, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }
}

// Counts a call of a kind; true when it is the one to kill at.
static int Count(int kind, const char* call, const char* path)
{
    if (!(g_kinds & kind) || (g_path && (!path || !strstr(path, g_path))))
        return 0;
    const unsigned long number = __atomic_add_fetch(&g_calls, 1, __ATOMIC_SEQ_CST);
    if (g_tally >= 0) {
        char line[4200];
        const int length = snprintf(line, sizeof line, "%s %s %s\n", KindName(kind), call, path ? path : "-");
        if (length > 0)
            (void)!write(g_tally, line, (size_t)length < sizeof line ? (size_t)length : sizeof line - 1);
    }
    return g_killAt != 0 && number == g_killAt;
}

static void Die(void)
{
    kill(getpid(), SIGKILL);
    for (;;)
        pause();
}

static void* Next(const char* name)
{
    void* function = dlsym(RTLD_NEXT, name);
    if (!function)
        Die();
    return function;
}

// The path of a descriptor, for the tally of the calls that name none.
static const char* PathOf(int fd, char* buffer, size_t size)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, buffer, size - 1);
    buffer[length > 0 ? length : 0] = '\0';
    return buffer;
}

#define BEFORE(kind, call, path)                                                                                       \
    do {                                                                                                               \
        if (Count(kind, call, path))                                                                                   \
            Die();                                                                                                     \
    } while (0)

int rename(const char* from, const char* to)
{
    BEFORE(kRename, "rename", to);
    return ((int (*)(const char*, const char*))Next("rename"))(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    BEFORE(kRename, "renameat", to);
    return ((int (*)(int, const char*, int, const char*))Next("renameat"))(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    BEFORE(kRename, "renameat2", to);
    return ((int (*)(int, const char*, int, const char*, unsigned int))Next("renameat2"))(fromDir, from, toDir, to,
                                                                                           flags);
}

int link(const char* from, const char* to)
{
    BEFORE(kLink, "link", to);
    return ((int (*)(const char*, const char*))Next("link"))(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    BEFORE(kLink, "linkat", to);
    return ((int (*)(int, const char*, int, const char*, int))Next("linkat"))(fromDir, from, toDir, to, flags);
}

int unlink(const char* path)
{
    BEFORE(kUnlink, "unlink", path);
    return ((int (*)(const char*))Next("unlink"))(path);
}

int unlinkat(int dir, const char* path, int flags)
{
    BEFORE(kUnlink, "unlinkat", path);
    return ((int (*)(int, const char*, int))Next("unlinkat"))(dir, path, flags);
}

int fsync(int fd)
{
    char path[4096];
    BEFORE(kSync, "fsync", g_tally >= 0 || g_path ? PathOf(fd, path, sizeof path) : NULL);
    return g_noSync ? 0 : ((int (*)(int))Next("fsync"))(fd);
}

int fdatasync(int fd)
{
    char path[4096];
    BEFORE(kSync, "fdatasync", g_tally >= 0 || g_path ? PathOf(fd, path, sizeof path) : NULL);
    return g_noSync ? 0 : ((int (*)(int))Next("fdatasync"))(fd);
}

int syncfs(int fd)
{
    char path[4096];
    BEFORE(kSync, "syncfs", g_tally >= 0 || g_path ? PathOf(fd, path, sizeof path) : NULL);
    return g_noSync ? 0 : ((int (*)(int))Next("syncfs"))(fd);
}

// A creating open is counted once it has made its file.
static int Created(int fd, int flags, const char* call, const char* path)
{
    if (fd >= 0 && (flags & (O_CREAT | __O_TMPFILE)) && Count(kCreate, call, path))
        Die();
    return fd;
}

static mode_t ModeOf(int flags, va_list arguments)
{
    return (flags & (O_CREAT | __O_TMPFILE)) ? (mode_t)va_arg(arguments, int) : 0;
}

int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return Created(((int (*)(const char*, int, ...))Next("open"))(path, flags, mode), flags, "open", path);
}

int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return Created(((int (*)(const char*, int, ...))Next("open64"))(path, flags, mode), flags, "open64", path);
}

int openat(int dir, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return Created(((int (*)(int, const char*, int, ...))Next("openat"))(dir, path, flags, mode), flags, "openat",
                   path);
}

int openat64(int dir, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return Created(((int (*)(int, const char*, int, ...))Next("openat64"))(dir, path, flags, mode), flags,
                   "openat64", path);
}
