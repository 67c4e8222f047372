/* peak_memory COMMAND [ARGS...]: runs the command and prints "peak_kib N", the peak resident
 * memory of the command's process (wait4), on standard output; exits with the command's exit
 * code (126 when it cannot be started, 125 when it did not exit normally).
 *
 * It is a program of its own, small and built without the sanitizers, because a child starts as
 * a copy of its parent and the kernel counts that copy in the child's peak: measured from a large
 * process (a test program, a benchmark), every peak would be at least the parent's size. */
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) {
    fputs("usage: peak_memory COMMAND [ARGS...]\n", stderr);
    return 2;
  }
  fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    execv(argv[1], argv + 1);
    _exit(126);
  }
  int status = 0;
  struct rusage usage;
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return 126;
  printf("peak_kib %ld\n", usage.ru_maxrss);
  if (!WIFEXITED(status)) return 125;
  return WEXITSTATUS(status);
}
