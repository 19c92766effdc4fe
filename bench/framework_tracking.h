// The test framework, linked in for the tracked form of the list, replaces the global operator
// new and delete with its own. Its leak tracking, which records every block, is switched for
// operator new and for the C allocation of the tracked list at once; the program keeps it off
// except around the tracked list's own code, so that the C++ peers allocate as they would in
// any program.
#ifndef BENCH_FRAMEWORK_TRACKING_H
#define BENCH_FRAMEWORK_TRACKING_H

namespace bench
{

// The framework's operator new and cpputest_malloc_location forward to malloc.
void framework_tracking_off();

// Both record every block, as in a test program. Every block made while tracking is on must
// be given back while it is on.
void framework_tracking_on();

bool framework_tracking_is_on();

// Stops the program with a message naming `what` when the tracking is on.
void require_framework_tracking_off(const char *what);

// Tracking on for the lifetime of the object when `on`.
class FrameworkTracking
{
  public:
    explicit FrameworkTracking(bool on) : on_(on)
    {
        if (on_)
            framework_tracking_on();
    }
    ~FrameworkTracking()
    {
        if (on_)
            framework_tracking_off();
    }
    FrameworkTracking(const FrameworkTracking &) = delete;
    FrameworkTracking &operator=(const FrameworkTracking &) = delete;

  private:
    bool on_;
};

} // namespace bench

#endif // BENCH_FRAMEWORK_TRACKING_H
