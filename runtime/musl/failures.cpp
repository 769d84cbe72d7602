// The throw helpers that libstdc++'s headers call. Built without exceptions, each ends the
// process with the text the exception would have carried: an uncaught exception ends it too.
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
// Declares the helpers defined here, so that each definition matches its declaration.
#include <bits/functexcept.h>

#include "runtime/musl/fatal.h"

extern "C" char* program_invocation_short_name;

namespace pell::runtime {
namespace {

void WriteAll(const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    ssize_t written = write(STDERR_FILENO, text, left);
    if (written <= 0) return;
    text += written;
    left -= static_cast<size_t>(written);
  }
}

}  // namespace

void Fatal(const char* what) {
  WriteAll(program_invocation_short_name);
  WriteAll(": ");
  WriteAll(what);
  WriteAll("\n");
  std::abort();
}

}  // namespace pell::runtime

namespace std {

using pell::runtime::Fatal;

void __throw_bad_exception() {
  Fatal("bad exception");
}
void __throw_bad_alloc() {
  Fatal("out of memory");
}
void __throw_bad_array_new_length() {
  Fatal("bad array new length");
}
void __throw_bad_cast() {
  Fatal("bad cast");
}
void __throw_bad_typeid() {
  Fatal("bad typeid");
}
void __throw_logic_error(const char* what) {
  Fatal(what);
}
void __throw_domain_error(const char* what) {
  Fatal(what);
}
void __throw_invalid_argument(const char* what) {
  Fatal(what);
}
void __throw_length_error(const char* what) {
  Fatal(what);
}
void __throw_out_of_range(const char* what) {
  Fatal(what);
}
void __throw_runtime_error(const char* what) {
  Fatal(what);
}
void __throw_range_error(const char* what) {
  Fatal(what);
}
void __throw_overflow_error(const char* what) {
  Fatal(what);
}
void __throw_underflow_error(const char* what) {
  Fatal(what);
}
void __throw_ios_failure(const char* what) {
  Fatal(what);
}
void __throw_ios_failure(const char* what, int) {
  Fatal(what);
}
void __throw_system_error(int error_number) {
  Fatal(std::strerror(error_number));
}
void __throw_future_error(int) {
  Fatal("future error");
}
void __throw_bad_function_call() {
  Fatal("bad function call");
}

// The format names the bad position and the size it exceeds (%zu, %lu, %s).
void __throw_out_of_range_fmt(const char* format, ...) {
  char text[256];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  Fatal(text);
}

}  // namespace std
