// Replays fuzz inputs against the fuzz target's model (list_scheduler_fuzzer.cpp) without
// libFuzzer: each file named on the command line is one input, run as the fuzzer runs it. A
// mismatch with the model stops the program with the model's message (the input's name comes
// before it on standard error); so does an input after which a library block is still held.
// The fuzz target's own checks of memory are the sanitizers', which the builds of this program
// may lack.
#include "CppUTest/TestHarness.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "ForwardingAllocator.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace
{
// Counts the blocks of the C allocation functions (the libraries' acquire and release) not yet
// given back, handing every request on to the allocator it replaced. The model's own C++ blocks
// go to another allocator of the framework.
class BlockCounter : public ForwardingAllocator
{
  public:
    BlockCounter()
    {
        original_ = getCurrentMallocAllocator();
        setCurrentMallocAllocator(this);
    }
    ~BlockCounter() override
    {
        setCurrentMallocAllocator(original_);
    }

    char *alloc_memory(size_t size, const char *file, size_t line) override
    {
        held_++;
        return ForwardingAllocator::alloc_memory(size, file, line);
    }
    void free_memory(char *memory, size_t size, const char *file, size_t line) override
    {
        held_--;
        ForwardingAllocator::free_memory(memory, size, file, line);
    }

    long held() const
    {
        return held_;
    }

  private:
    long held_ = 0;
};
} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s INPUT_FILE...\n", argv[0]);
        return 2;
    }
    LLVMFuzzerInitialize(&argc, &argv);
    BlockCounter blocks;
    for (int i = 1; i < argc; i++) {
        std::ifstream file(argv[i], std::ios::binary);
        if (!file.is_open()) {
            std::fprintf(stderr, "error: cannot read %s\n", argv[i]);
            return 2;
        }
        const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "replaying %s\n", argv[i]);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
        if (blocks.held() != 0) {
            std::fprintf(stderr, "error: %ld library blocks are still held after %s\n", blocks.held(), argv[i]);
            return 1;
        }
    }
    std::fprintf(stderr, "%d inputs replayed as the model expects\n", argc - 1);
    return 0;
}
