#include "platform/descriptors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace vexlo::platform {
namespace {

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A pipe whose ends are closed with the test.
struct Pipe {
  Pipe() { EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0); }
  ~Pipe() {
    for (int fd : ends)
      if (fd >= 0) close(fd);
  }
  int ends[2] = {-1, -1};
};

TEST(Descriptors, ReadSomeGivesWhatIsThereThenTheEndThenTheError) {
  Pipe p;
  ASSERT_EQ(write(p.ends[1], "abc", 3), 3);
  close(p.ends[1]);
  p.ends[1] = -1;
  char buffer[8] = {};
  EXPECT_EQ(readSome(p.ends[0], buffer, 2), 2);
  EXPECT_EQ(std::string(buffer, 2), "ab");
  EXPECT_EQ(readSome(p.ends[0], buffer, sizeof buffer), 1);
  EXPECT_EQ(readSome(p.ends[0], buffer, sizeof buffer), 0);
  errno = 0;
  EXPECT_EQ(readSome(-1, buffer, sizeof buffer), -1);
  EXPECT_EQ(errno, EBADF);
}

volatile std::sig_atomic_t interrupted = 0;
void onInterrupt(int) { interrupted = 1; }

// Whether thread `tid` of this process is inside read(2) now.
bool isInRead(pid_t tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
  long number = -1;
  return (in >> number) && number == SYS_read;
}

// A real signal, whose handler does not restart the call, interrupts the
// read while it waits; the read is taken up again and gets the byte sent
// once the handler has run.
TEST(Descriptors, ReadSomeTakesAnInterruptedReadUpAgain) {
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: the read fails with EINTR
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
  interrupted = 0;
  Pipe p;
  std::atomic<pid_t> readerTid{0};
  std::atomic<bool> returned{false};
  long got = -2;
  char byte = 0;
  std::thread reader([&] {
    readerTid = static_cast<pid_t>(syscall(SYS_gettid));
    got = readSome(p.ends[0], &byte, 1);
    returned = true;
  });
  while (readerTid == 0 || !isInRead(readerTid)) std::this_thread::yield();
  pthread_kill(reader.native_handle(), SIGUSR1);
  // The byte goes only once the read has been interrupted and has either
  // been given up or is waiting again.
  while (!interrupted || !(returned || isInRead(readerTid))) std::this_thread::yield();
  ASSERT_EQ(write(p.ends[1], "x", 1), 1);
  reader.join();
  sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_EQ(got, 1);
  EXPECT_EQ(byte, 'x');
}

TEST(Descriptors, CloseDescriptorGivesTheErrnoOfAFailedClose) {
  Pipe p;
  EXPECT_EQ(closeDescriptor(p.ends[0]), 0);
  EXPECT_EQ(closeDescriptor(p.ends[0]), EBADF);
  p.ends[0] = -1;
}

// The console device is appended to, never truncated; a missing one is -1.
TEST(Descriptors, OpenDeviceForAppendingAppends) {
  const std::string path = testing::TempDir() + "vexlo_device_" + std::to_string(getpid());
  std::ofstream(path, std::ios::binary) << "before\n";
  const int fd = openDeviceForAppending(path.c_str());
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "after\n", 6), 6);
  EXPECT_EQ(closeDescriptor(fd), 0);
  EXPECT_EQ(contents(path), "before\nafter\n");
  std::remove(path.c_str());
  EXPECT_EQ(openDeviceForAppending((path + "/missing").c_str()), -1);
}

}  // namespace
}  // namespace vexlo::platform
