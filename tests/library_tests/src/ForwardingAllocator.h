#ifndef FORWARDING_ALLOCATOR_H
#define FORWARDING_ALLOCATOR_H

// The framework's allocator class; include the framework's harness first.
#include "CppUTest/TestMemoryAllocator.h"

// An allocator of the framework that hands every request on to another one, `original_` (the one
// it replaced, set by the subclass; never null while it is in use): a subclass overrides only
// what it watches. It passes for the allocator it replaced (the same names), so a block may be
// given back after it is removed; the leak detector's records of the blocks go there too.
class ForwardingAllocator : public TestMemoryAllocator
{
  public:
    ForwardingAllocator(const ForwardingAllocator &) = delete;
    ForwardingAllocator &operator=(const ForwardingAllocator &) = delete;

    char *alloc_memory(size_t size, const char *file, size_t line) override
    {
        return original_->alloc_memory(size, file, line);
    }
    void free_memory(char *memory, size_t size, const char *file, size_t line) override
    {
        original_->free_memory(memory, size, file, line);
    }
    const char *name() const override
    {
        return original_->name();
    }
    const char *alloc_name() const override
    {
        return original_->alloc_name();
    }
    const char *free_name() const override
    {
        return original_->free_name();
    }
    char *allocMemoryLeakNode(size_t size) override
    {
        return original_->allocMemoryLeakNode(size);
    }
    void freeMemoryLeakNode(char *memory) override
    {
        original_->freeMemoryLeakNode(memory);
    }

  protected:
    ForwardingAllocator() = default;

    TestMemoryAllocator *original_ = nullptr;
};

#endif
