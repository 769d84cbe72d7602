// The end of a process whose C++ library met a condition it would have thrown for.
#ifndef PELL_RUNTIME_MUSL_FATAL_H
#define PELL_RUNTIME_MUSL_FATAL_H

namespace pell::runtime {

// Writes "<program>: <what>" to standard error and aborts, as an uncaught exception does.
[[noreturn]] void Fatal(const char* what);

}  // namespace pell::runtime

#endif
