#pragma once
// Counts what the processing thread must not do: allocate, block on a lock, do file or
// socket I/O. The executable interposes the C library's functions; only calls made on a
// thread that armed the counters are counted.
#include <string>
#include <vector>

namespace rtcheck {

struct Counts {
  long allocations = 0;  // malloc and its relatives, free, mmap, munmap
  long locks = 0;        // mutex, rwlock, condition, semaphore and futex waits, joins, sleeps
  long tryLocks = 0;     // try-locks, which never block
  long io = 0;           // files, sockets, polling, standard streams
};

// The calling thread counts from Arm to Disarm.
void Arm();
void Disarm();
Counts Read();
void Clear();
// The first counted calls: function name and the library and symbol that called it.
std::vector<std::string> FirstEvents();

}  // namespace rtcheck
