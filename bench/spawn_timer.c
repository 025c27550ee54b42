/* Wall time of whole runs for bench/run.sh, without a shell in between:
 *
 *   spawn_timer RUNS INPUT DIR1 PROGRAM1 DIR2 PROGRAM2
 *
 * Starts the two programs by turns, each in its own directory with INPUT on
 * standard input and its output going to /dev/null, so that a change in the
 * machine's load meets both alike. After three warm-up turns it times RUNS
 * turns and prints the median wall time of each program in milliseconds,
 * one a line. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static double runOnce(const char* dir, const char* program, const char* input) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, dir);
  char* argv[] = {(char*)program, NULL};
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t pid;
  if (posix_spawn(&pid, program, &actions, NULL, argv, environ) != 0) {
    perror(program);
    exit(1);
  }
  int status;
  waitpid(pid, &status, 0);
  clock_gettime(CLOCK_MONOTONIC, &end);
  posix_spawn_file_actions_destroy(&actions);
  return (double)(end.tv_sec - start.tv_sec) * 1e3 + (double)(end.tv_nsec - start.tv_nsec) / 1e6;
}

static int ascending(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

static double median(double* times, int count) {
  qsort(times, (size_t)count, sizeof *times, ascending);
  return count % 2 ? times[count / 2] : (times[count / 2 - 1] + times[count / 2]) / 2;
}

int main(int argc, char** argv) {
  if (argc != 7 || atoi(argv[1]) <= 0) {
    fprintf(stderr, "usage: spawn_timer RUNS INPUT DIR1 PROGRAM1 DIR2 PROGRAM2\n");
    return 2;
  }
  const int runs = atoi(argv[1]);
  double* first = malloc(sizeof(double) * (size_t)runs);
  double* second = malloc(sizeof(double) * (size_t)runs);
  if (!first || !second) return 1;
  for (int i = -3; i < runs; ++i) {
    double a = runOnce(argv[3], argv[4], argv[2]);
    double b = runOnce(argv[5], argv[6], argv[2]);
    if (i >= 0) {
      first[i] = a;
      second[i] = b;
    }
  }
  printf("%.3f\n%.3f\n", median(first, runs), median(second, runs));
  return 0;
}
