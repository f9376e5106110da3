/*
 * Counts, per thread, the heap allocations and lock acquisitions made while a RealtimeGuard is
 * alive. It does this by replacing malloc, calloc, realloc, four pthread lock calls and the global
 * new and delete for the whole program. Each replacement notes the event in thread-local counters,
 * then forwards to glibc's own entry points or to the next definition found by dlsym. A guard's
 * constructor zeroes the counters and starts watching, and its destructor stops watching.
 */
#include "RealtimeGuard.h"

#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizer supplies its own allocator and interceptors, so these replacements are not
    // compiled and hooksActive reports false.
    #define OSTRA_REALTIME_HOOKS 0
#else
    #define OSTRA_REALTIME_HOOKS 1
#endif

namespace
{
// Being thread_local, a guard on one thread sees none of another thread's allocations or locks.
thread_local bool watching = false;
thread_local int allocationCount = 0;
thread_local int lockCount = 0;

[[maybe_unused]] void noteAllocation() noexcept
{
    if (watching)
        ++allocationCount;
}

[[maybe_unused]] void noteLock() noexcept
{
    if (watching)
        ++lockCount;
}
} // namespace

namespace ostra::test
{
// Guards on one thread share these counters: a second guard resets them, and whichever is
// destroyed first stops counting for both.
RealtimeGuard::RealtimeGuard()
{
    allocationCount = 0;
    lockCount = 0;
    watching = true;
}

RealtimeGuard::~RealtimeGuard() { watching = false; }

int RealtimeGuard::allocations() const { return allocationCount; }
int RealtimeGuard::locks() const { return lockCount; }
bool RealtimeGuard::hooksActive() { return OSTRA_REALTIME_HOOKS != 0; }
} // namespace ostra::test

#if OSTRA_REALTIME_HOOKS

extern "C"
{
    // glibc's internal entry points, called directly so that forwarding does not re-enter the
    // replacements below.
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);

    void* malloc (size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    // Every call counts once, whatever the size, including one that shrinks the block.
    void* realloc (void* pointer, size_t size)
    {
        noteAllocation();
        return __libc_realloc (pointer, size);
    }
}

namespace
{
template <typename Function>
Function realFunction (const char* name)
{
    // RTLD_NEXT finds the next definition after this program's, which is the C library's lock
    // function.
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}

using MutexFunction = int (*) (pthread_mutex_t*);
using RwLockFunction = int (*) (pthread_rwlock_t*);

// Looked up before main, so a lock taken later never has to resolve anything.
const MutexFunction realMutexLock = realFunction<MutexFunction> ("pthread_mutex_lock");
const MutexFunction realMutexTryLock = realFunction<MutexFunction> ("pthread_mutex_trylock");
const RwLockFunction realReadLock = realFunction<RwLockFunction> ("pthread_rwlock_rdlock");
const RwLockFunction realWriteLock = realFunction<RwLockFunction> ("pthread_rwlock_wrlock");
} // namespace

extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        noteLock();
        return realMutexLock (mutex);
    }

    int pthread_mutex_trylock (pthread_mutex_t* mutex)
    {
        noteLock();
        return realMutexTryLock (mutex);
    }

    int pthread_rwlock_rdlock (pthread_rwlock_t* lock)
    {
        noteLock();
        return realReadLock (lock);
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* lock)
    {
        noteLock();
        return realWriteLock (lock);
    }
}

void* operator new (std::size_t size)
{
    noteAllocation();

    // A zero-size request asks for one byte, so each new returns a distinct non-null pointer.
    if (auto* p = __libc_malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* operator new[] (std::size_t size) { return operator new (size); }

void* operator new (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();

    if (auto* p = __libc_memalign ((size_t) alignment, size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* operator new[] (std::size_t size, std::align_val_t alignment) { return operator new (size, alignment); }

// Releases are not counted; memory from __libc_malloc and __libc_memalign goes back through the
// unreplaced free.
void operator delete (void* p) noexcept { free (p); }
void operator delete[] (void* p) noexcept { free (p); }
void operator delete (void* p, std::size_t) noexcept { free (p); }
void operator delete[] (void* p, std::size_t) noexcept { free (p); }
void operator delete (void* p, std::align_val_t) noexcept { free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { free (p); }

#endif
