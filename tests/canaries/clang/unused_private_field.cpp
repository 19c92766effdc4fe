// The clang lane's canary in C++: a private field nothing reads, which clang's -Wall finds
// (-Wunused-private-field) and gcc's does not. The lane compiles it as a test program's unit;
// -Werror must make it fail.
class Canary
{
  public:
    int value() const
    {
        return 0;
    }

  private:
    int unused_ = 0;
};

int canary_value();

int canary_value()
{
    return Canary().value();
}
