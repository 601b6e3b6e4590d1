#include "sandbox/confine.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/landlock.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/unique_fd.hpp"

// Linux 6.2's right; Debian 12's headers are 6.1's. The kernel's value is fixed.
#ifndef LANDLOCK_ACCESS_FS_TRUNCATE
#define LANDLOCK_ACCESS_FS_TRUNCATE (1ULL << 14)
#endif

namespace fq::sandbox {
namespace {

Unexpected failErrno(const std::string& step, int code) { return fail(step + ": " + std::strerror(code)); }

// Every file right Landlock knows up to its third version; an older kernel's
// unknown rights are dropped below.
constexpr __u64 kAllFileRights =
    LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_READ_FILE |
    LANDLOCK_ACCESS_FS_READ_DIR | LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE |
    LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
    LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK |
    LANDLOCK_ACCESS_FS_MAKE_SYM | LANDLOCK_ACCESS_FS_REFER | LANDLOCK_ACCESS_FS_TRUNCATE;
constexpr __u64 kReadRights = LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;

// nullopt-like: an empty text when the ruleset is in force, else why not.
Expected<std::string> restrictFiles(const std::vector<std::string>& readOnly) {
    const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi < 0) {
        if (errno == ENOSYS || errno == EOPNOTSUPP) return std::string("Landlock is not available in this kernel");
        return std::string("Landlock: ") + std::strerror(errno);
    }
    __u64 handled = kAllFileRights;
    if (abi < 2) handled &= ~__u64{LANDLOCK_ACCESS_FS_REFER};
    if (abi < 3) handled &= ~__u64{LANDLOCK_ACCESS_FS_TRUNCATE};
    const landlock_ruleset_attr attr{.handled_access_fs = handled};
    const UniqueFd ruleset(static_cast<int>(syscall(SYS_landlock_create_ruleset, &attr, sizeof attr, 0)));
    if (!ruleset) return failErrno("landlock ruleset", errno);
    for (const auto& path : readOnly) {
        const UniqueFd folder(open(path.c_str(), O_PATH | O_CLOEXEC));
        if (!folder) continue;  // not on this system
        struct stat st {};
        // A single file (ld.so.cache) takes only file rights.
        const bool isDir = fstat(folder.get(), &st) == 0 && S_ISDIR(st.st_mode);
        const landlock_path_beneath_attr rule{
            .allowed_access = isDir ? kReadRights : __u64{LANDLOCK_ACCESS_FS_READ_FILE},
            .parent_fd = folder.get()};
        if (syscall(SYS_landlock_add_rule, ruleset.get(), LANDLOCK_RULE_PATH_BENEATH, &rule, 0) != 0) {
            return failErrno("landlock rule for " + path, errno);
        }
    }
    if (syscall(SYS_landlock_restrict_self, ruleset.get(), 0) != 0) return failErrno("landlock restrict", errno);
    return std::string();
}

struct FilterFree {
    scmp_filter_ctx ctx;
    ~FilterFree() { seccomp_release(ctx); }
};

Status refuse(scmp_filter_ctx ctx, int call, const std::vector<scmp_arg_cmp>& args = {}) {
    // A call this architecture lacks (open on arm64) has a negative number.
    if (call < 0) return {};
    const int rc = seccomp_rule_add_array(ctx, SCMP_ACT_ERRNO(EPERM), call, static_cast<unsigned>(args.size()),
                                          args.empty() ? nullptr : args.data());
    if (rc != 0) return failErrno("seccomp rule for call " + std::to_string(call), -rc);
    return {};
}

// A deny list rather than an allow list: the decoders' libraries (GLib,
// cairo, the picture loaders) make calls that change between releases, and
// a missing call would turn every document into an error.
Status filterCalls() {
    FilterFree filter{seccomp_init(SCMP_ACT_ALLOW)};
    if (!filter.ctx) return fail("seccomp: could not make a filter");
    const scmp_filter_ctx ctx = filter.ctx;
    for (const int call : {
             // the network, and new channels to anyone
             SCMP_SYS(socket), SCMP_SYS(socketpair), SCMP_SYS(connect), SCMP_SYS(bind), SCMP_SYS(listen),
             SCMP_SYS(accept), SCMP_SYS(accept4),
             // other programs and other processes
             SCMP_SYS(execve), SCMP_SYS(execveat), SCMP_SYS(ptrace), SCMP_SYS(process_vm_readv),
             SCMP_SYS(process_vm_writev), SCMP_SYS(pidfd_open), SCMP_SYS(pidfd_getfd), SCMP_SYS(kcmp),
             // changing files: Landlock covers these too, but it may be missing
             SCMP_SYS(creat), SCMP_SYS(openat2), SCMP_SYS(name_to_handle_at), SCMP_SYS(open_by_handle_at),
             SCMP_SYS(truncate), SCMP_SYS(unlink), SCMP_SYS(unlinkat), SCMP_SYS(rename), SCMP_SYS(renameat),
             SCMP_SYS(renameat2), SCMP_SYS(mkdir), SCMP_SYS(mkdirat), SCMP_SYS(rmdir), SCMP_SYS(link),
             SCMP_SYS(linkat), SCMP_SYS(symlink), SCMP_SYS(symlinkat), SCMP_SYS(mknod), SCMP_SYS(mknodat),
             SCMP_SYS(chmod), SCMP_SYS(fchmodat), SCMP_SYS(chown), SCMP_SYS(lchown), SCMP_SYS(fchownat),
             SCMP_SYS(utimensat), SCMP_SYS(utimes), SCMP_SYS(setxattr), SCMP_SYS(lsetxattr),
             // the kernel's wider surfaces
             SCMP_SYS(mount), SCMP_SYS(umount2), SCMP_SYS(unshare), SCMP_SYS(setns), SCMP_SYS(chroot),
             SCMP_SYS(pivot_root), SCMP_SYS(bpf), SCMP_SYS(keyctl), SCMP_SYS(add_key), SCMP_SYS(request_key),
             SCMP_SYS(perf_event_open), SCMP_SYS(userfaultfd), SCMP_SYS(io_uring_setup), SCMP_SYS(init_module),
             SCMP_SYS(finit_module), SCMP_SYS(delete_module), SCMP_SYS(kexec_load), SCMP_SYS(reboot),
             SCMP_SYS(swapon), SCMP_SYS(swapoff), SCMP_SYS(acct), SCMP_SYS(quotactl), SCMP_SYS(fanotify_init)}) {
        TRY(refuse(ctx, call));
    }
    // Opening for reading stays (libraries and fonts, within Landlock's
    // folders); any write, create or truncate is refused.
    for (const int call : {SCMP_SYS(open), SCMP_SYS(openat)}) {
        const unsigned flagsArg = call == SCMP_SYS(open) ? 1 : 2;
        TRY(refuse(ctx, call, {SCMP_CMP(flagsArg, SCMP_CMP_MASKED_EQ, O_ACCMODE, O_WRONLY)}));
        TRY(refuse(ctx, call, {SCMP_CMP(flagsArg, SCMP_CMP_MASKED_EQ, O_ACCMODE, O_RDWR)}));
        TRY(refuse(ctx, call, {SCMP_CMP(flagsArg, SCMP_CMP_MASKED_EQ, O_CREAT, O_CREAT)}));
        TRY(refuse(ctx, call, {SCMP_CMP(flagsArg, SCMP_CMP_MASKED_EQ, O_TRUNC, O_TRUNC)}));
    }
    // Signals only to itself (abort and raise signal their own thread).
    const auto self = static_cast<scmp_datum_t>(getpid());
    TRY(refuse(ctx, SCMP_SYS(kill), {SCMP_CMP(0, SCMP_CMP_NE, self)}));
    TRY(refuse(ctx, SCMP_SYS(tgkill), {SCMP_CMP(0, SCMP_CMP_NE, self)}));
    TRY(refuse(ctx, SCMP_SYS(tkill)));
    TRY(refuse(ctx, SCMP_SYS(rt_sigqueueinfo), {SCMP_CMP(0, SCMP_CMP_NE, self)}));
    TRY(refuse(ctx, SCMP_SYS(rt_tgsigqueueinfo), {SCMP_CMP(0, SCMP_CMP_NE, self)}));
    // A new process could escape nothing, but it could outlive the deadline's kill.
    TRY(refuse(ctx, SCMP_SYS(fork)));
    TRY(refuse(ctx, SCMP_SYS(vfork)));
    TRY(refuse(ctx, SCMP_SYS(clone), {SCMP_CMP(0, SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0)}));
    // clone3 cannot be looked into (its flags are in memory); glibc makes
    // threads with clone when told the call does not exist.
    if (const int rc = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0); rc != 0) {
        return failErrno("seccomp rule for clone3", -rc);
    }
    if (const int rc = seccomp_load(ctx); rc != 0) return failErrno("seccomp load", -rc);
    return {};
}

}  // namespace

Expected<Confinement> confine(const ConfineOptions& options) {
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return failErrno("no_new_privs", errno);
    const rlimit as{options.addressSpaceBytes, options.addressSpaceBytes};
    if (setrlimit(RLIMIT_AS, &as) != 0) return failErrno("address space limit", errno);
    // Nothing a parse does needs a core file, and one could hold document bytes.
    const rlimit noCore{0, 0};
    (void)setrlimit(RLIMIT_CORE, &noCore);
    Confinement out;
    auto files = TRY(restrictFiles(options.readOnly));
    out.landlock = files.empty();
    out.landlockMissing = std::move(files);
    TRY(filterCalls());
    return out;
}

Status limitNextCpu(unsigned cpuSeconds) {
    rusage used{};
    if (getrusage(RUSAGE_SELF, &used) != 0) return failErrno("getrusage", errno);
    const rlim_t spent = static_cast<rlim_t>(used.ru_utime.tv_sec + used.ru_stime.tv_sec);
    rlimit cpu{};
    if (getrlimit(RLIMIT_CPU, &cpu) != 0) return failErrno("getrlimit", errno);
    cpu.rlim_cur = spent + cpuSeconds;
    if (cpu.rlim_max != RLIM_INFINITY && cpu.rlim_cur > cpu.rlim_max) cpu.rlim_cur = cpu.rlim_max;
    if (setrlimit(RLIMIT_CPU, &cpu) != 0) return failErrno("cpu limit", errno);
    return {};
}

}  // namespace fq::sandbox
