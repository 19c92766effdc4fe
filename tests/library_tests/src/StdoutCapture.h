#ifndef STDOUT_CAPTURE_H
#define STDOUT_CAPTURE_H

#include <cstdio>
#include <string>

// Sends standard output into a temporary file between start() and stop(), so that a test can
// compare exactly what the code under test wrote. Keep the checks outside that span: the
// framework writes its failure messages to standard output too. Destroying an active capture
// puts standard output back.
class StdoutCapture
{
  public:
    StdoutCapture() = default;
    StdoutCapture(const StdoutCapture &) = delete;
    StdoutCapture &operator=(const StdoutCapture &) = delete;
    ~StdoutCapture();

    // Flushes standard output, then redirects it to a fresh temporary file.
    void start();

    // What has reached the file since start(), without flushing standard output first.
    std::string written();

    // Flushes standard output, puts it back and returns everything written since start().
    std::string stop();

  private:
    void restore();

    std::FILE *file_ = nullptr;
    int saved_stdout_ = -1;
};

#endif // STDOUT_CAPTURE_H
