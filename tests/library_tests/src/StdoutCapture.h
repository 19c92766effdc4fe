#ifndef STDOUT_CAPTURE_H
#define STDOUT_CAPTURE_H

#include <cstdio>
#include <string>

// Sends standard output into a temporary file between start() and stop(), so that a check can
// compare exactly what the code under test wrote. It needs no test framework: the library tests
// and the fuzz target share it. In a test, keep the checks outside that span: the framework
// writes its failure messages to standard output too. Destroying an active capture puts standard
// output back. When standard output cannot be redirected or read back, it says so on standard
// error and aborts.
class StdoutCapture
{
  public:
    StdoutCapture() = default;
    StdoutCapture(const StdoutCapture &) = delete;
    StdoutCapture &operator=(const StdoutCapture &) = delete;
    ~StdoutCapture();

    // Flushes standard output, then redirects it to a fresh temporary file.
    void start();

    // What has reached the file since start() or the last read, without flushing standard output
    // first: what the code under test flushed itself. The file is emptied.
    std::string written();

    // Flushes standard output, then returns what was written since start() or the last read, and
    // empties the file.
    std::string all();

    // Returns all(), then puts standard output back.
    std::string stop();

  private:
    void restore();

    std::FILE *file_ = nullptr;
    int saved_stdout_ = -1;
};

#endif // STDOUT_CAPTURE_H
