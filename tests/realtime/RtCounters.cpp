// The interposed C library functions. Each counts when its thread is armed and forwards to
// the C library's own implementation: malloc and its relatives through glibc's __libc_*
// entry points (resolving them needs no allocation), everything else through RTLD_NEXT.
#include "tests/realtime/RtCounters.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
#include <stdarg.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>
#include <linux/futex.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
void* __libc_memalign(size_t, size_t);
void* __libc_valloc(size_t);
}

namespace rtcheck {
namespace {

// The four kinds index gCounts, so their order must match the array's four slots and the fields
// Read copies them into.
enum Kind { kAlloc, kLock, kTryLock, kIo };

// Each thread has its own flag, so arming the processing thread leaves calls from every other
// thread uncounted. The flag starts false on each new thread.
thread_local bool tArmed = false;
// These totals are shared by all threads and indexed by Kind. Clear zeroes them and Read copies
// them out.
std::atomic<long> gCounts[4];

// Only the first sixteen counted calls keep their name and caller; later ones add to the totals
// alone.
constexpr int kEventSlots = 16;
struct Event {
  const char* name;
  void* caller;
};
// This is fixed storage because recording an event must not allocate. A growing container would
// call the interposed malloc from inside Count.
Event gEvents[kEventSlots];
// The count keeps rising past kEventSlots, so it is the number of events claimed, not stored. For
// example, 20 recorded calls leave it at 20, with only slots 0 to 15 filled.
std::atomic<int> gNumEvents{0};

inline void Count(Kind kind, const char* name, void* caller) {
  // An unarmed thread returns before touching any shared state, so the wrappers cost one flag test
  // outside armed sections.
  if (!tArmed) return;
  gCounts[kind].fetch_add(1, std::memory_order_relaxed);
  // Try-locks are totalled but never take an event slot, so they cannot push a blocking call out
  // of the first sixteen.
  if (kind == kTryLock) return;
  // fetch_add hands each caller its own slot index, so concurrent armed threads never write the
  // same entry.
  const int slot = gNumEvents.fetch_add(1, std::memory_order_relaxed);
  if (slot < kEventSlots) gEvents[slot] = {name, caller};
}

// The C library's function of that name; looked up once, on first use.
template <typename Fn>
Fn Next(std::atomic<void*>& cache, const char* name) {
  // The acquire load pairs with the release store below. Two threads that both find the cache
  // empty each do the lookup and store the same result.
  void* f = cache.load(std::memory_order_acquire);
  if (!f) {
    // The flag is saved and restored, not set to true afterwards, so a lookup on an unarmed thread
    // leaves that thread unarmed.
    const bool armed = tArmed;
    tArmed = false;  // the lookup itself is the test's, not the plug-in's
    f = dlsym(RTLD_NEXT, name);
    tArmed = armed;
    cache.store(f, std::memory_order_release);
  }
  // The caller must give the real function's exact signature as Fn, because the cast checks
  // nothing. If dlsym finds no such name, the null pointer comes back unchanged.
  return reinterpret_cast<Fn>(f);
}

}  // namespace

// Only the calling thread is affected, so a thread that must be counted has to call Arm itself.
void Arm() { tArmed = true; }
void Disarm() { tArmed = false; }

// Each total is loaded separately, so calls made by armed threads during Read can land between the
// loads.
Counts Read() {
  Counts c;
  c.allocations = gCounts[kAlloc].load();
  c.locks = gCounts[kLock].load();
  c.tryLocks = gCounts[kTryLock].load();
  c.io = gCounts[kIo].load();
  return c;
}

// Old entries stay in gEvents, but FirstEvents reads only up to the reset count, so they are
// overwritten before they can show again.
void Clear() {
  for (auto& c : gCounts) c.store(0);
  gNumEvents.store(0);
}

std::vector<std::string> FirstEvents() {
  std::vector<std::string> out;
  // The count is clamped because gNumEvents counts past the slots: with 20 events, n is 16.
  const int n = std::min(gNumEvents.load(), kEventSlots);
  for (int i = 0; i < n; ++i) {
    // dladdr maps the return address to the loaded object containing it and the nearest symbol at
    // or below it. Either may be missing, hence the "?" defaults.
    Dl_info info{};
    std::string where = "?";
    if (dladdr(gEvents[i].caller, &info)) {
      where = info.dli_fname ? info.dli_fname : "?";
      if (info.dli_sname) where += std::string(" ") + info.dli_sname;
    }
    // name is always a string literal passed by a wrapper, so the pointer Count stored is still
    // valid here.
    out.push_back(std::string(gEvents[i].name) + " from " + where);
  }
  return out;
}

}  // namespace rtcheck

using rtcheck::Count;
using rtcheck::kAlloc;
using rtcheck::kIo;
using rtcheck::kLock;
using rtcheck::kTryLock;
using rtcheck::Next;

// This is a macro so it expands in the wrapper's own frame. The recorded address is then the code
// that called malloc or the lock, not the wrapper.
#define RT_CALLER __builtin_return_address(0)
// A forwarding function: counts as kind, then calls the C library's one.
#define RT_FORWARD(kind, ret, name, params, args)                          \
  extern "C" ret name params {                                             \
    Count(kind, #name, RT_CALLER);                                         \
    static std::atomic<void*> real{nullptr};                               \
    return Next<ret(*) params>(real, #name) args;                          \
  }

// --- Allocation
extern "C" void* malloc(size_t n) {
  // The call is counted before forwarding, so a failed allocation still counts.
  Count(kAlloc, "malloc", RT_CALLER);
  return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t size) {
  Count(kAlloc, "calloc", RT_CALLER);
  return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, size_t n) {
  Count(kAlloc, "realloc", RT_CALLER);
  return __libc_realloc(p, n);
}
extern "C" void* reallocarray(void* p, size_t n, size_t size) {
  Count(kAlloc, "reallocarray", RT_CALLER);
  // With size 8 and n above SIZE_MAX / 8, n * size would wrap to a small number, so the call is
  // refused with ENOMEM instead. A size of 0 skips the check and asks realloc for zero bytes.
  if (size && n > SIZE_MAX / size) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_realloc(p, n * size);
}
extern "C" void free(void* p) {
  // free(nullptr) does nothing, so it is left uncounted; the null pointer is still passed on.
  if (p) Count(kAlloc, "free", RT_CALLER);
  __libc_free(p);
}
extern "C" void* memalign(size_t align, size_t n) {
  Count(kAlloc, "memalign", RT_CALLER);
  return __libc_memalign(align, n);
}
// This goes to the same __libc_memalign as memalign, and no check of align against n is made here.
extern "C" void* aligned_alloc(size_t align, size_t n) {
  Count(kAlloc, "aligned_alloc", RT_CALLER);
  return __libc_memalign(align, n);
}
extern "C" void* valloc(size_t n) {
  Count(kAlloc, "valloc", RT_CALLER);
  return __libc_valloc(n);
}
extern "C" int posix_memalign(void** out, size_t align, size_t n) {
  Count(kAlloc, "posix_memalign", RT_CALLER);
  // The alignment must be a power of two and at least pointer size. On a 64-bit build, 4 fails the
  // first test, and 24 fails the second because 24 & 23 is 16.
  if (align < sizeof(void*) || (align & (align - 1)) != 0) return EINVAL;
  void* p = __libc_memalign(align, n);
  // A zero-byte request may yield null, which is reported as success with *out set to null. Null
  // for a nonzero size returns ENOMEM and leaves *out untouched.
  if (!p && n) return ENOMEM;
  *out = p;
  return 0;
}
// Each RT_FORWARD expansion holds its own static cache, so every forwarded name is looked up once,
// independently of the others.
RT_FORWARD(kAlloc, void*, mmap, (void* a, size_t n, int prot, int flags, int fd, off_t off), (a, n, prot, flags, fd, off))
RT_FORWARD(kAlloc, int, munmap, (void* a, size_t n), (a, n))

// --- Blocking waits
RT_FORWARD(kLock, int, pthread_mutex_lock, (pthread_mutex_t* m), (m))
RT_FORWARD(kLock, int, pthread_mutex_timedlock, (pthread_mutex_t* m, const struct timespec* t), (m, t))
RT_FORWARD(kLock, int, pthread_mutex_clocklock, (pthread_mutex_t* m, clockid_t c, const struct timespec* t), (m, c, t))
RT_FORWARD(kLock, int, pthread_rwlock_rdlock, (pthread_rwlock_t* l), (l))
RT_FORWARD(kLock, int, pthread_rwlock_wrlock, (pthread_rwlock_t* l), (l))
RT_FORWARD(kLock, int, pthread_rwlock_timedrdlock, (pthread_rwlock_t* l, const struct timespec* t), (l, t))
RT_FORWARD(kLock, int, pthread_rwlock_timedwrlock, (pthread_rwlock_t* l, const struct timespec* t), (l, t))
RT_FORWARD(kLock, int, pthread_cond_wait, (pthread_cond_t* c, pthread_mutex_t* m), (c, m))
RT_FORWARD(kLock, int, pthread_cond_timedwait, (pthread_cond_t* c, pthread_mutex_t* m, const struct timespec* t),
           (c, m, t))
RT_FORWARD(kLock, int, pthread_cond_clockwait,
           (pthread_cond_t* c, pthread_mutex_t* m, clockid_t k, const struct timespec* t), (c, m, k, t))
RT_FORWARD(kLock, int, pthread_spin_lock, (pthread_spinlock_t* l), (l))
RT_FORWARD(kLock, int, pthread_join, (pthread_t t, void** r), (t, r))
RT_FORWARD(kLock, int, sem_wait, (sem_t* s), (s))
RT_FORWARD(kLock, int, sem_timedwait, (sem_t* s, const struct timespec* t), (s, t))
RT_FORWARD(kLock, int, sem_clockwait, (sem_t* s, clockid_t c, const struct timespec* t), (s, c, t))
RT_FORWARD(kLock, int, nanosleep, (const struct timespec* a, struct timespec* b), (a, b))
RT_FORWARD(kLock, int, clock_nanosleep, (clockid_t c, int f, const struct timespec* a, struct timespec* b),
           (c, f, a, b))
RT_FORWARD(kLock, int, usleep, (useconds_t u), (u))
RT_FORWARD(kLock, unsigned, sleep, (unsigned s), (s))
// Futex waits (C++ atomic waits and semaphores go through syscall); other system calls
// pass uncounted.
extern "C" long syscall(long number, ...) {
  va_list ap;
  va_start(ap, number);
  long a[6];
  // Six is the most arguments a Linux system call takes. All six are passed on whatever the call,
  // and the kernel reads only as many as that call uses.
  for (long& x : a) x = va_arg(ap, long);
  va_end(ap);
  if (number == SYS_futex) {
    // The futex op is the second argument. The mask strips modifier bits such as
    // FUTEX_PRIVATE_FLAG, so a private FUTEX_WAIT still matches.
    const int op = static_cast<int>(a[1]) & FUTEX_CMD_MASK;
    // Only operations that can put the thread to sleep count; wakes and the other futex ops pass
    // uncounted.
    if (op == FUTEX_WAIT || op == FUTEX_WAIT_BITSET || op == FUTEX_LOCK_PI || op == FUTEX_WAIT_REQUEUE_PI)
      Count(kLock, "futex wait", RT_CALLER);
  }
  static std::atomic<void*> real{nullptr};
  // The C library's own variadic syscall is looked up and cached like the other forwarded
  // functions.
  return Next<long (*)(long, ...)>(real, "syscall")(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}

// --- Try-locks
RT_FORWARD(kTryLock, int, pthread_mutex_trylock, (pthread_mutex_t* m), (m))
RT_FORWARD(kTryLock, int, pthread_rwlock_tryrdlock, (pthread_rwlock_t* l), (l))
RT_FORWARD(kTryLock, int, pthread_rwlock_trywrlock, (pthread_rwlock_t* l), (l))
RT_FORWARD(kTryLock, int, pthread_spin_trylock, (pthread_spinlock_t* l), (l))
RT_FORWARD(kTryLock, int, sem_trywait, (sem_t* s), (s))

// --- Files, sockets, streams
RT_FORWARD(kIo, ssize_t, read, (int fd, void* b, size_t n), (fd, b, n))
RT_FORWARD(kIo, ssize_t, write, (int fd, const void* b, size_t n), (fd, b, n))
RT_FORWARD(kIo, ssize_t, pread, (int fd, void* b, size_t n, off_t o), (fd, b, n, o))
RT_FORWARD(kIo, ssize_t, pwrite, (int fd, const void* b, size_t n, off_t o), (fd, b, n, o))
RT_FORWARD(kIo, ssize_t, readv, (int fd, const struct iovec* v, int n), (fd, v, n))
RT_FORWARD(kIo, ssize_t, writev, (int fd, const struct iovec* v, int n), (fd, v, n))
RT_FORWARD(kIo, int, close, (int fd), (fd))
RT_FORWARD(kIo, int, fsync, (int fd), (fd))
RT_FORWARD(kIo, int, stat, (const char* p, struct stat* s), (p, s))
RT_FORWARD(kIo, int, lstat, (const char* p, struct stat* s), (p, s))
RT_FORWARD(kIo, int, fstat, (int fd, struct stat* s), (fd, s))
RT_FORWARD(kIo, int, access, (const char* p, int m), (p, m))
RT_FORWARD(kIo, int, mkdir, (const char* p, mode_t m), (p, m))
RT_FORWARD(kIo, int, unlink, (const char* p), (p))
RT_FORWARD(kIo, int, rename, (const char* a, const char* b), (a, b))
RT_FORWARD(kIo, FILE*, fopen, (const char* p, const char* m), (p, m))
RT_FORWARD(kIo, FILE*, fopen64, (const char* p, const char* m), (p, m))
RT_FORWARD(kIo, FILE*, fdopen, (int fd, const char* m), (fd, m))
RT_FORWARD(kIo, int, fclose, (FILE * f), (f))
RT_FORWARD(kIo, size_t, fread, (void* b, size_t s, size_t n, FILE* f), (b, s, n, f))
RT_FORWARD(kIo, size_t, fwrite, (const void* b, size_t s, size_t n, FILE* f), (b, s, n, f))
RT_FORWARD(kIo, int, fputs, (const char* s, FILE* f), (s, f))
RT_FORWARD(kIo, int, puts, (const char* s), (s))
RT_FORWARD(kIo, int, fputc, (int c, FILE* f), (c, f))
RT_FORWARD(kIo, int, putc, (int c, FILE* f), (c, f))
RT_FORWARD(kIo, int, putchar, (int c), (c))
RT_FORWARD(kIo, int, fflush, (FILE * f), (f))
RT_FORWARD(kIo, char*, fgets, (char* s, int n, FILE* f), (s, n, f))
RT_FORWARD(kIo, int, fgetc, (FILE * f), (f))
RT_FORWARD(kIo, int, getc, (FILE * f), (f))
RT_FORWARD(kIo, int, vfprintf, (FILE * f, const char* fmt, va_list ap), (f, fmt, ap))
RT_FORWARD(kIo, int, vprintf, (const char* fmt, va_list ap), (fmt, ap))
extern "C" int fprintf(FILE* f, const char* fmt, ...) {
  // A variadic call cannot pass its arguments on directly, so they are handed to vfprintf as a
  // va_list.
  Count(kIo, "fprintf", RT_CALLER);
  va_list ap;
  va_start(ap, fmt);
  const int r = vfprintf(f, fmt, ap);
  va_end(ap);
  return r;
}
extern "C" int printf(const char* fmt, ...) {
  // Like fprintf, this one counts before forwarding its va_list to vprintf.
  Count(kIo, "printf", RT_CALLER);
  va_list ap;
  va_start(ap, fmt);
  const int r = vprintf(fmt, ap);
  va_end(ap);
  return r;
}
// The count is taken before the call, whatever its arguments, so a poll or select with a zero
// timeout still counts as I/O.
RT_FORWARD(kIo, int, socket, (int d, int t, int p), (d, t, p))
RT_FORWARD(kIo, int, connect, (int fd, const struct sockaddr* a, socklen_t n), (fd, a, n))
RT_FORWARD(kIo, int, accept, (int fd, struct sockaddr* a, socklen_t* n), (fd, a, n))
RT_FORWARD(kIo, ssize_t, send, (int fd, const void* b, size_t n, int f), (fd, b, n, f))
RT_FORWARD(kIo, ssize_t, sendto, (int fd, const void* b, size_t n, int f, const struct sockaddr* a, socklen_t l),
           (fd, b, n, f, a, l))
RT_FORWARD(kIo, ssize_t, sendmsg, (int fd, const struct msghdr* m, int f), (fd, m, f))
RT_FORWARD(kIo, ssize_t, recv, (int fd, void* b, size_t n, int f), (fd, b, n, f))
RT_FORWARD(kIo, ssize_t, recvfrom, (int fd, void* b, size_t n, int f, struct sockaddr* a, socklen_t* l),
           (fd, b, n, f, a, l))
RT_FORWARD(kIo, ssize_t, recvmsg, (int fd, struct msghdr* m, int f), (fd, m, f))
RT_FORWARD(kIo, int, poll, (struct pollfd* p, nfds_t n, int t), (p, n, t))
RT_FORWARD(kIo, int, select, (int n, fd_set* r, fd_set* w, fd_set* e, struct timeval* t), (n, r, w, e, t))

// open and openat take a mode only with O_CREAT or O_TMPFILE; flags is their last named parameter.
#define RT_OPEN_MODE(flags)              \
  mode_t mode = 0;                       \
  if ((flags) & (O_CREAT | O_TMPFILE)) { \
    va_list ap;                          \
    va_start(ap, flags);                 \
    mode = va_arg(ap, mode_t);           \
    va_end(ap);                          \
  }
#define RT_OPEN(name)                                                            \
  extern "C" int name(const char* path, int flags, ...) {                        \
    Count(kIo, #name, RT_CALLER);                                                \
    RT_OPEN_MODE(flags)                                                          \
    static std::atomic<void*> real{nullptr};                                     \
    return Next<int (*)(const char*, int, ...)>(real, #name)(path, flags, mode); \
  }
RT_OPEN(open)
RT_OPEN(open64)
#define RT_OPENAT(name)                                                                    \
  extern "C" int name(int dir, const char* path, int flags, ...) {                         \
    Count(kIo, #name, RT_CALLER);                                                          \
    RT_OPEN_MODE(flags)                                                                    \
    static std::atomic<void*> real{nullptr};                                               \
    return Next<int (*)(int, const char*, int, ...)>(real, #name)(dir, path, flags, mode); \
  }
RT_OPENAT(openat)
RT_OPENAT(openat64)
