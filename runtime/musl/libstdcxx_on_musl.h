// Read before every source of an executable built against musl with libstdc++'s headers.
// Debian configures those headers for glibc: they test glibc's version macro, name glibc's
// locale type and its character-class bits, and declare a glibc-only condition wait. Each gets
// a musl-side meaning here; none of them is reached by code that links without libstdc++.
#ifndef PELL_RUNTIME_MUSL_LIBSTDCXX_ON_MUSL_H
#define PELL_RUNTIME_MUSL_LIBSTDCXX_ON_MUSL_H

// musl is no glibc of any version.
#define __GLIBC_PREREQ(major, minor) 0

#include <locale.h>
#include <pthread.h>
#include <time.h>

typedef locale_t __locale_t;

#ifdef __cplusplus
// Declared by <mutex>'s condition variable for timed waits on a chosen clock; never called here.
extern "C" int pthread_cond_clockwait(pthread_cond_t* condition, pthread_mutex_t* mutex,
                                      clockid_t clock, const struct timespec* deadline);

// The class masks std::ctype is declared with; distinct bits are all its header needs.
enum {
  _ISupper = 1 << 0,
  _ISlower = 1 << 1,
  _ISalpha = 1 << 2,
  _ISdigit = 1 << 3,
  _ISxdigit = 1 << 4,
  _ISspace = 1 << 5,
  _ISprint = 1 << 6,
  _ISgraph = 1 << 7,
  _ISblank = 1 << 8,
  _IScntrl = 1 << 9,
  _ISpunct = 1 << 10,
  _ISalnum = 1 << 11,
};
#endif

#endif
