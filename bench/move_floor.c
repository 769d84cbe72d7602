/* The floor of the move's design: what moving the zero-byte files of SRC into DEST costs when
 * each file takes exactly the steps the design gives it and nothing more. The names are read
 * once, as a listing would give them; then, per file, an O_EXCL create of the copy in DEST, one
 * start of a program (vfork and execve of NOOP, a static no-op written in assembly, standing in
 * for the interpreter that deletes the source) and the unlink of the source.
 *
 *   move_floor SRC DEST NOOP
 *
 * Exit status 0 when every zero-byte regular file of SRC was moved; 1 with a message otherwise.
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

static int Fail(const char* what, const char* name) {
  fprintf(stderr, "move_floor: %s %s: %s\n", what, name, strerror(errno));
  return 1;
}

/* The zero-byte regular files of the directory, as one block of NUL-terminated names. */
static char* ZeroByteNames(int directory, size_t* count) {
  DIR* stream = fdopendir(dup(directory));
  if (stream == NULL) return NULL;
  size_t used = 0, room = 4096;
  char* names = malloc(room);
  *count = 0;
  for (struct dirent* entry; names != NULL && (entry = readdir(stream)) != NULL;) {
    struct stat status;
    if (fstatat(directory, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(status.st_mode) || status.st_size != 0) {
      continue;
    }
    size_t length = strlen(entry->d_name) + 1;
    if (used + length > room) {
      room *= 2;
      char* grown = realloc(names, room);
      if (grown == NULL) free(names);
      names = grown;
      if (names == NULL) break;
    }
    memcpy(names + used, entry->d_name, length);
    used += length;
    ++*count;
  }
  closedir(stream);
  return names;
}

static int Start(const char* program) {
  char* const arguments[] = {(char*)program, NULL};
  pid_t child = vfork();
  if (child == 0) {
    execve(program, arguments, environ);
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return Fail("cannot start", program);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "move_floor: %s failed\n", program);
    return 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: move_floor SRC DEST NOOP\n");
    return 1;
  }
  int source = open(argv[1], O_RDONLY | O_DIRECTORY);
  if (source < 0) return Fail("cannot open", argv[1]);
  int destination = open(argv[2], O_RDONLY | O_DIRECTORY);
  if (destination < 0) return Fail("cannot open", argv[2]);
  size_t count = 0;
  char* names = ZeroByteNames(source, &count);
  if (names == NULL) return Fail("cannot list", argv[1]);
  const char* name = names;
  for (size_t i = 0; i < count; ++i, name += strlen(name) + 1) {
    int copy = openat(destination, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (copy < 0) return Fail("cannot create", name);
    close(copy);
    if (Start(argv[3]) != 0) return 1;
    if (unlinkat(source, name, 0) != 0) return Fail("cannot remove", name);
  }
  free(names);
  return 0;
}
