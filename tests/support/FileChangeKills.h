#pragma once

// A process killed at an exact point of its file work, as a crash or a kill by the system would leave it: the work
// runs in a child process that is stopped on entering each system call, and killed on entering the n-th one that
// changes a file or a folder (a write, a flush, a rename, a removal, a creation...). Every change before that point
// is done, none from it on. Writes to the standard streams (the log) are no such point.

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <set>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lwtest {

namespace filechangekills {

inline bool changesFiles(const __ptrace_syscall_info& info)
{
    const auto nr = long(info.entry.nr);
    const auto* args = info.entry.args;
    static const std::set<long> writes {
        SYS_write, SYS_pwrite64, SYS_writev, SYS_pwritev,
#ifdef SYS_pwritev2
        SYS_pwritev2,
#endif
    };
    if (writes.count(nr))
        return args[0] > 2;
    static const std::set<long> changes {
        SYS_fsync, SYS_fdatasync, SYS_syncfs, SYS_sync_file_range, SYS_renameat, SYS_renameat2, SYS_linkat,
        SYS_symlinkat, SYS_unlinkat, SYS_mkdirat, SYS_truncate, SYS_ftruncate, SYS_fallocate, SYS_copy_file_range,
        SYS_sendfile, SYS_splice, SYS_fchmod, SYS_fchmodat, SYS_setxattr, SYS_lsetxattr, SYS_fsetxattr,
        SYS_removexattr, SYS_lremovexattr, SYS_fremovexattr, SYS_utimensat, SYS_msync,
#ifdef SYS_rename
        SYS_rename, SYS_link, SYS_symlink, SYS_unlink, SYS_rmdir, SYS_mkdir, SYS_chmod, SYS_utimes, SYS_futimesat,
#endif
    };
    if (changes.count(nr))
        return true;
    const auto creates = [](uint64_t flags) { return (flags & (O_CREAT | O_TRUNC)) != 0; };
    if (nr == SYS_openat)
        return creates(args[2]);
#ifdef SYS_open
    if (nr == SYS_open)
        return creates(args[1]);
    if (nr == SYS_creat)
        return true;
#endif
    // A clone of a file's extents into another (FICLONE, FICLONERANGE).
    if (nr == SYS_ioctl)
        return args[1] == 0x40049409 || args[1] == 0x4020940d;
    return false;
}

} // namespace filechangekills

struct KilledRun {
    bool killed = false; // at the point asked for; otherwise the work ran through
    int exitStatus = -1; // the work's result, when it ran through
};

// Runs work (its result the child's exit status) in a child process killed on entering its n-th (from 1) system call
// that changes files; the threads it starts are followed. std::nullopt where this system does not let a process
// trace its child.
inline std::optional<KilledRun> runKilledAtFileChange(int n, const std::function<int()>& work)
{
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            ::_exit(125);
        ::raise(SIGSTOP);
        ::_exit(work());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return std::nullopt;
    }
    const long options = PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACECLONE;
    if (::ptrace(PTRACE_SETOPTIONS, child, nullptr, reinterpret_cast<void*>(options)) != 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return std::nullopt;
    }
    ::ptrace(PTRACE_SYSCALL, child, nullptr, nullptr);
    int changes = 0;
    KilledRun run;
    for (;;) {
        const pid_t stopped = ::waitpid(-1, &status, __WALL);
        if (stopped < 0)
            break;
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            if (stopped != child)
                continue;
            if (WIFEXITED(status))
                run.exitStatus = WEXITSTATUS(status);
            break;
        }
        if (!WIFSTOPPED(status))
            continue;
        int deliver = 0;
        const int signal = WSTOPSIG(status);
        if (signal == (SIGTRAP | 0x80)) {
            __ptrace_syscall_info info {};
            if (::ptrace(PTRACE_GET_SYSCALL_INFO, stopped, reinterpret_cast<void*>(sizeof info), &info) > 0
                && info.op == PTRACE_SYSCALL_INFO_ENTRY && filechangekills::changesFiles(info) && ++changes == n) {
                run.killed = true;
                ::kill(child, SIGKILL);
            }
        } else if (signal != SIGTRAP && signal != SIGSTOP) {
            deliver = signal; // the work's own signals; a new thread's first stop and clone events are not
        }
        ::ptrace(PTRACE_SYSCALL, stopped, nullptr, reinterpret_cast<void*>(long(deliver)));
    }
    // Threads not yet reaped.
    while (::waitpid(-1, &status, __WALL | WNOHANG) > 0) { }
    if (run.exitStatus == 125 && !run.killed)
        return std::nullopt;
    return run;
}

} // namespace lwtest
